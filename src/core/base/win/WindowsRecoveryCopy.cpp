#include "core/base/win/WindowsRecoveryCopy.h"

#include <algorithm>
#include <vector>

#include "core/base/FilePaths.h"
#include "core/base/RecoveryCopy.h"
#include "core/base/win/PendingFile.h"

namespace vindrel::win {
namespace {

constexpr std::size_t kBlock = 1 << 20;

// The user's own folder for recovery copies, "" when there is none.
std::string UserFolder() {
  char value[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableA("LOCALAPPDATA", value, sizeof value);
  if (length == 0 || length >= sizeof value) return {};
  return WindowsRecoveryFolder(value);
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

// The identity of the file at path: its volume and index; false where it cannot be opened.
bool IdentityOf(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
  const HANDLE file =
      CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool known = GetFileInformationByHandle(file, &info) != FALSE;
  CloseHandle(file);
  return known;
}

// The search for a left copy (FindLeftRecoveryCopy) on Windows calls, for the file name. A folder
// is written as the start of its entries' names ("C:\a\", or "" for the current folder).
class TWindowsCopyPlaces final : public IRecoveryCopyPlaces {
 public:
  explicit TWindowsCopyPlaces(std::string name) : name_(std::move(name)) {
    known_ = IdentityOf(name_, info_);
  }

  std::vector<std::string> Entries(const std::string& folder) override {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found{};
    const HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      names.emplace_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
  }
  std::string Join(const std::string& folder, const std::string& entry) override {
    return folder + entry;
  }
  bool MakerRuns(const std::string& path, unsigned long process_id) override {
    return ItsMakerRuns(path, static_cast<DWORD>(process_id));
  }
  bool IsTheTarget(const std::string& path) override {
    BY_HANDLE_FILE_INFORMATION other{};
    return known_ && IdentityOf(path, other) &&
           other.dwVolumeSerialNumber == info_.dwVolumeSerialNumber &&
           other.nFileIndexHigh == info_.nFileIndexHigh &&
           other.nFileIndexLow == info_.nFileIndexLow;
  }
  bool HoldsWhatTheTargetHolds(const std::string& path) override {
    return SameContent(path, name_);
  }
  void Remove(const std::string& path) override { DeleteFileA(path.c_str()); }

 private:
  std::string name_;
  BY_HANDLE_FILE_INFORMATION info_{};
  bool known_ = false;
};

}  // namespace

std::string FullNameOf(const std::string& name) {
  char full[MAX_PATH * 4] = {};
  const DWORD length = GetFullPathNameA(name.c_str(), sizeof full, full, nullptr);
  return length > 0 && length < sizeof full ? std::string(full, length) : name;
}

// The copy is made complete under a temporary name, then named: a copy under its own name is
// always the whole old content.
int TRecoveryCopy::Make(const TSteps& steps, const std::string& target_name,
                        const std::string& full_name, HANDLE target) {
  const std::string base = BaseNameOf(target_name);
  std::string name =
      BesideName(target_name, RecoveryCopyName(RecoveryStemBeside(base), GetCurrentProcessId()));
  TPendingFile copy;
  int error = copy.Open(steps, name);
  if (error == ERROR_ACCESS_DENIED) {  // the file's folder takes no new file
    const std::string folder = UserFolder();
    if (folder.empty()) return error;
    if (!CreateDirectoryA(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
      return error;
    }
    name = folder + "\\" +
           RecoveryCopyName(RecoveryStemInUserFolder(base, full_name), GetCurrentProcessId());
    error = copy.Open(steps, name);
  }
  if (error == 0) error = CopyAll(steps, target, copy.Handle());
  if (error == 0) error = copy.Sync(steps);
  if (error == 0) error = copy.GiveName(steps, name, false);
  if (error != 0) return error;
  name_ = name;
  // Held for writing until it goes: a later save sees its maker runs (ItsMakerRuns).
  held_ =
      CreateFileA(name_.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  return 0;
}

TRecoveryCopy::~TRecoveryCopy() {
  if (held_ != INVALID_HANDLE_VALUE) CloseHandle(held_);
}

int TRecoveryCopy::PutBack(const TSteps& steps, HANDLE target) {
  HANDLE copy = held_;
  if (copy == INVALID_HANDLE_VALUE) {
    if (int error = steps.Open(name_, GENERIC_READ, OPEN_EXISTING, copy)) return error;
  }
  int error = Rewind(target);
  if (error == 0) error = CopyAll(steps, copy, target);
  if (copy != held_) CloseHandle(copy);
  if (error == 0) error = steps.Truncate(target);
  if (error == 0) error = steps.Sync(target);
  return error;
}

void TRecoveryCopy::Remove() noexcept {
  if (held_ != INVALID_HANDLE_VALUE) CloseHandle(held_);
  held_ = INVALID_HANDLE_VALUE;
  if (!name_.empty()) DeleteFileA(name_.c_str());
  name_.clear();
}

std::string TRecoveryCopy::LeftBehind(const std::string& name, const std::string& full_name) {
  const std::string base = BaseNameOf(name);
  if (base.empty()) return {};
  std::vector<TRecoveryCopyPlace> places{{BesideName(name, ""), RecoveryStemBeside(base), true}};
  const std::string folder = UserFolder();
  if (!folder.empty()) {
    places.push_back({folder + "\\", RecoveryStemInUserFolder(base, full_name), false});
  }
  TWindowsCopyPlaces platform(name);
  return FindLeftRecoveryCopy(platform, places);
}

}  // namespace vindrel::win
