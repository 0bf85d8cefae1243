/*
 * Keeps the old content of a file in a copy on the disk while the file is rewritten, and finds
 * copies left by processes that have ended. Make creates and fills the copy, PutBack writes it
 * over the target again and Remove deletes it; PutBack needs a Make that returned 0.
 * LeftRecoveryCopyOf looks in the places where Create puts copies, beside the target and then in
 * the user's folder, so both must build their names from the same stems.
 */
#include "core/base/win/RecoveryFile.h"

#include <algorithm>
#include <vector>

#include "core/base/FilePaths.h"
#include "core/base/RecoveryCopy.h"

namespace vindrel::win {
namespace {

constexpr std::size_t kBlock = 1 << 20;

// The user's own folder for recovery copies, "" when there is none.
std::string UserFolder() {
  char value[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableA("LOCALAPPDATA", value, sizeof value);
  // When the value does not fit, the length returned is the room needed, ending 0 included: 260
  // characters give 261, which is taken as no folder. 259 still fit.
  if (length == 0 || length >= sizeof value) return {};
  return WindowsRecoveryFolder(value);
}

std::string FullNameOf(const std::string& name) {
  char full[MAX_PATH * 4] = {};
  const DWORD length = GetFullPathNameA(name.c_str(), sizeof full, full, nullptr);
  // Falls back to the name as given when the full one cannot be had or does not fit.
  return length > 0 && length < sizeof full ? std::string(full, length) : name;
}

// Copies all of from (from its start) to to (at its position).
int CopyAll(const TSteps& steps, HANDLE from, HANDLE to) {
  if (int error = Rewind(from)) return error;
  std::vector<char> block(kBlock);
  for (;;) {
    std::size_t got = 0;
    if (int error = steps.Read(from, block.data(), block.size(), got)) return error;
    if (got == 0) return 0;
    if (int error = steps.WriteAll(to, block.data(), got)) return error;
  }
}

// Whether the two files hold the same bytes; false on any doubt.
bool SameContent(const std::string& a, const std::string& b) {
  // Sharing for reading alone makes the open fail while another program has the file open for
  // writing. That counts as a difference, so the copy is kept.
  const HANDLE files[2] = {
      CreateFileA(a.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr),
      CreateFileA(b.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)};
  bool same = files[0] != INVALID_HANDLE_VALUE && files[1] != INVALID_HANDLE_VALUE;
  std::vector<char> blocks[2] = {std::vector<char>(kBlock), std::vector<char>(kBlock)};
  while (same) {
    DWORD got[2] = {};
    for (int i = 0; i < 2 && same; ++i) {
      same = ReadFile(files[i], blocks[i].data(), kBlock, &got[i], nullptr) != FALSE;
    }
    // Unequal counts show files of different length: with 1.5 MiB against 1 MiB the first round
    // gives 1048576 for both, the second 524288 and 0. Two empty files are the same.
    if (!same || got[0] != got[1]) {
      same = false;
      break;
    }
    if (got[0] == 0) break;
    same = std::equal(blocks[0].begin(), blocks[0].begin() + got[0], blocks[1].begin());
  }
  for (const HANDLE file : files) {
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
  return same;
}

// Among the copies of stem in the folder that folder_prefix starts the names of, whose process is
// gone: the first one that differs from the file name; those that do not differ are removed.
std::string LeftCopyAmong(const std::string& name, const std::string& stem,
                          const std::string& folder_prefix) {
  WIN32_FIND_DATAA found{};
  const std::string pattern = folder_prefix + stem + ".vindrel-recovery-*";
  const HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return {};
  std::string left;
  // A continue in this loop goes on to the condition below, so the search still moves to the next
  // name. The loop ends at the first copy that differs, and later ones are not looked at.
  do {
    const unsigned long owner = RecoveryCopyOwner(found.cFileName, stem);
    // No save of this process runs while another begins, so a copy of its own id is left too.
    if (owner == 0 || (owner != GetCurrentProcessId() && IsRunning(owner))) continue;
    const std::string copy = folder_prefix + found.cFileName;
    if (SameContent(copy, name)) {
      DeleteFileA(copy.c_str());
    } else {
      left = copy;
    }
  } while (left.empty() && FindNextFileA(search, &found));
  FindClose(search);
  return left;
}

}  // namespace

// Only closes the handle. A copy that Remove was not called for stays on the disk, to be found by
// LeftRecoveryCopyOf.
TRecoveryFile::~TRecoveryFile() {
  if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
}

int TRecoveryFile::Create(const TSteps& steps, const std::string& target_name) {
  const std::string base = BaseNameOf(target_name);
  name_ =
      BesideName(target_name, RecoveryCopyName(RecoveryStemBeside(base), GetCurrentProcessId()));
  // CREATE_NEW never overwrites: a copy already there under this name makes the call fail and
  // stays as it was.
  int error = steps.Open(name_, GENERIC_READ | GENERIC_WRITE, CREATE_NEW, handle_);
  // Only a refused access leads on to the user's folder; success and other errors are returned as
  // they are. If that folder cannot be had either, the caller gets the first refusal.
  if (error != ERROR_ACCESS_DENIED) return error;
  const std::string folder = UserFolder();
  if (folder.empty()) return error;
  if (!CreateDirectoryA(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    return error;
  }
  name_ = folder + "\\" +
          RecoveryCopyName(RecoveryStemInUserFolder(base, FullNameOf(target_name)),
                           GetCurrentProcessId());
  return steps.Open(name_, GENERIC_READ | GENERIC_WRITE, CREATE_NEW, handle_);
}

int TRecoveryFile::Make(const TSteps& steps, const std::string& target_name, HANDLE target) {
  if (int error = Create(steps, target_name)) {
    // The name must go too: it may be that of an earlier copy which made CREATE_NEW fail, and
    // Remove would delete that file.
    handle_ = INVALID_HANDLE_VALUE;
    name_.clear();
    return error;
  }
  int error = CopyAll(steps, target, handle_);
  // The copy must be on the disk before the caller changes the target, or a power cut could lose
  // both.
  if (error == 0) error = steps.Sync(handle_);
  if (error != 0) {
    // A copy that is not complete must not stay, since it would later be reported as the old
    // content.
    Remove();
    return error;
  }
  SyncFolder(FolderOf(name_));
  return 0;
}

int TRecoveryFile::PutBack(const TSteps& steps, HANDLE target) {
  if (int error = Rewind(target)) return error;
  if (int error = CopyAll(steps, handle_, target)) return error;
  // The failed rewrite may have made the file longer. If 250 bytes were written over an old 100,
  // bytes 100 to 249 would otherwise stay after the old content.
  if (int error = steps.Truncate(target)) return error;
  return steps.Sync(target);
}

void TRecoveryFile::Remove() noexcept {
  if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  handle_ = INVALID_HANDLE_VALUE;
  // name_ is empty when nothing was made or the copy is already gone, so a second call does
  // nothing.
  if (!name_.empty()) DeleteFileA(name_.c_str());
  name_.clear();
}

std::string LeftRecoveryCopyOf(const std::string& name) {
  const std::string base = BaseNameOf(name);
  if (base.empty()) return {};
  std::string left = LeftCopyAmong(name, RecoveryStemBeside(base), BesideName(name, ""));
  if (!left.empty()) return left;
  const std::string folder = UserFolder();
  if (folder.empty()) return {};
  return LeftCopyAmong(name, RecoveryStemInUserFolder(base, FullNameOf(name)), folder + "\\");
}

}  // namespace vindrel::win
