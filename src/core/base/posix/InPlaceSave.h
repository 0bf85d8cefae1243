#pragma once

#include <memory>
#include <string>

#include "core/base/FileSystem.h"
#include "core/base/posix/ContentSpool.h"
#include "core/base/posix/PosixSteps.h"

namespace vindrel::posix {

// The save of a regular file that is rewritten where it is (a hard-linked file, one reached
// through a symbolic link, one in a folder the user may not write). Only a file the user may read
// goes this way: the old content of one that cannot be read could not be kept, so its save is
// refused (EACCES) before anything changes.
//
// The new content waits in a TContentSpool beside the file or in the user's recovery folder. At
// commit, with the signals that end the program held: the file is opened as ">" opens it and
// locked; room for the new length is reserved; the complete old content is written to a recovery
// copy (see RecoveryCopy.h) and synced with its folder entry; then the new content is written,
// the length set and the file synced; only then the copy goes. A failure on the way puts the old
// content back from the copy. A kill leaves the old content, the new one, or a mix with the
// complete old content in the recovery copy, which the next save reports. A symbolic link to a
// file not there yet (at the start, or since its file went away during the save) is opened at
// commit, which makes the file, and that empty file is replaced by the whole content as a new name
// is.
class TInPlaceSave final : public ISaveFile {
 public:
  // resolved: name's full name with every link followed, found once as the save began ("" when
  // name is a link to a file not there yet); the commit opens the file by it and names the
  // recovery copy for it.
  static int Begin(const TSteps& steps, const std::string& name, const std::string& resolved,
                   bool create_at_commit, std::unique_ptr<TInPlaceSave>& save);
  ~TInPlaceSave() override { Abandon(); }

  int Write(const char* data, std::size_t size) override;
  int Commit() override;
  void Abandon() noexcept override;

  TContentSpool& Content() { return content_; }

 private:
  TInPlaceSave(const TSteps& steps, std::string name, std::string resolved, bool create_at_commit,
               std::vector<std::string> spool_folders)
      : steps_(steps),
        name_(std::move(name)),
        target_(std::move(resolved)),
        create_at_commit_(create_at_commit),
        content_(steps, std::move(spool_folders)) {}
  // Commit on the target opened (and owned no more): fd, readable or not.
  int CommitOn(int fd);
  int Rewrite(int fd);
  int CommitThroughLink(int fd);

  TSteps steps_;
  std::string name_;
  std::string target_;  // the full name of the file saved, "" while the file is not there
  bool create_at_commit_;
  TContentSpool content_;
  bool done_ = false;
};

}  // namespace vindrel::posix
