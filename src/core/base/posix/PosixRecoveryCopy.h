#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "core/base/posix/PosixSteps.h"

namespace vindrel::posix {

// The recovery copy of an in-place save on POSIX (the rule of its name and place is in
// RecoveryCopy.h): made whole and durable before the target changes, removed once the new
// content is durable, and found again when a killed process left it.
class TRecoveryCopy {
 public:
  // resolved: the target's full name with every link followed.
  explicit TRecoveryCopy(std::string resolved);
  ~TRecoveryCopy();
  TRecoveryCopy(const TRecoveryCopy&) = delete;
  TRecoveryCopy& operator=(const TRecoveryCopy&) = delete;

  // The folders where the new content of an in-place save may wait, the first choice first:
  // beside the target when its folder may be written, the user's recovery folders that are there,
  // the temporary folder. None is made for it.
  std::vector<std::string> SpoolFolders() const;
  // Copies size bytes of target (from offset 0) into a copy under the copy's name, file and
  // folder entry synced, trying in turn the target's folder when it may be written and each of
  // the user's recovery folders, made (and its entry synced) when the copy goes into it.
  int Make(const TSteps& steps, int target, off_t size);
  // Writes the copy back over target (the length set to the copy's, synced).
  int PutBack(const TSteps& steps, int target) const;
  // Removes the copy, its folder synced.
  void Remove(const TSteps& steps);
  const std::string& Path() const { return path_; }

  // A copy of the regular file of full name resolved (see ResolvedName) that a process no longer
  // running left and that differs from the file; one equal to it is removed. "" when there is
  // none, or when resolved is "" or no regular file.
  static std::string LeftBehind(const std::string& resolved);

 private:
  std::string resolved_;
  std::string path_;             // the copy's name once made
  bool in_user_folder_ = false;  // made in the user's recovery folder, not beside the file
  int fd_ = -1;
  off_t size_ = 0;
};

// The target's full name with every link followed, or "" when it is not there; a dangling link
// or a missing folder gives "".
std::string ResolvedName(const std::string& name);

}  // namespace vindrel::posix
