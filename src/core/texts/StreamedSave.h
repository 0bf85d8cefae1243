#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

#include "core/base/FileSystem.h"
#include "core/base/LineFile.h"
#include "core/base/threads/WriteBehind.h"
#include "core/texts/EditorLines.h"
#include "core/texts/TextLines.h"

namespace vindrel {

// A save that takes its lines as an editor takes them, for a script too large to hold: appended
// lines go into a TTextLines (the editors' line rule), and whenever its text has reached a block
// and ends in an LF (a break that no later append can change), its lines are written, each
// followed by CR LF, and it starts empty again. A line the line model calls whole (no break, no
// NUL) that follows such an LF or nothing at all is the line it makes: the lines held before it
// are written, then it goes out as it is, without being held; whole lines appended together
// (AppendWholeLines) likewise. The file so receives what saving an editor that got every append
// would write, each line followed by CR LF. What is written goes out in blocks of about
// kFileBlockSize on a thread of its own (TWriteBehind), so that the appends never wait for it.
//
// The save's failures do not stop the appends: the first one (creating, writing) is held, later
// lines are dropped, and Finish throws it; ThrowFailure throws it at once, so that a long run need
// not go on making what would be dropped (a failing write is seen there once the writing thread
// has met it: at the latest when TWriteBehind::kWaiting + 2 file blocks were handed over after
// it). Finish writes the rest and closes the file; without
// it the save is discarded, as a failed one is. LineCount and LineAt see only the lines not yet
// written, and ClearLines may empty the editor only before any line was written
// (std::logic_error otherwise).
//
// One thread at a time: the one that appends. The file is written on the writer behind's.
class TStreamedSave : public IEditorLines {
 public:
  static constexpr std::size_t kDefaultBlockSize = std::size_t{256} << 10;
  // The blocks the file is written in: a script this large goes out in few, large writes.
  static constexpr std::size_t kFileBlockSize = std::size_t{1} << 20;

  // Begins the save to name (TLineFile::CreateForWriting) on the file access fs.
  explicit TStreamedSave(const std::string& name, std::size_t block_size = kDefaultBlockSize,
                         IFileSystem& fs = SystemFileSystem());

  int LineCount() const override;
  std::string LineAt(int i) const override;
  void AppendLine(std::string_view s) override;
  void ClearLines() override;
  // Where nothing held can still change, written at once as they stand; held otherwise.
  void AppendWholeLines(std::string_view text) override;
  // Half a file block or more, where nothing held can change, goes to the file in text's own
  // storage, and text gets the room of a block written before.
  void TakeWholeLines(std::string& text) override;

  void Finish();
  void ThrowFailure();

 private:
  // Nothing held can change by what is appended next: it is empty or ends in an LF.
  bool HeldTextIsSettled() const;
  void WriteHeldLines();
  // Writes the lines of the held text's first settled bytes and holds the rest alone.
  void WriteSettledLines(std::size_t settled);
  // Writes what is held once it has reached a block, up to its last LF: a line cut at a NUL may
  // leave a text that never ends in an LF again, whose lines before that LF still stand.
  void WriteFullBlock();
  // Puts text, then then, after what goes to the file: lines with their breaks, or one line and
  // its break.
  void Put(std::string_view text, std::string_view then = {});
  // Hands block_ to writer_; block_ is empty after.
  void HandBlock();

  TLineFile file_;
  TWriteBehind writer_{file_};  // gone before file_
  std::string block_;           // the next block to hand to writer_
  std::size_t block_size_;
  TTextLines held_;
  bool written_ = false;
  std::exception_ptr failure_;
};

}  // namespace vindrel
