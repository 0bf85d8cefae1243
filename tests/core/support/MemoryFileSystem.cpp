/*
 * Serves reads from byte strings kept in a map, with faults injected where a plan asks for them.
 * Opening a name hands out a reader that points into the map's own string and goes back to the
 * file system for the read limit, the faults and the open count. The file system must therefore
 * outlive its readers, and a file must not be replaced by Put while it is being read.
 */
#include "support/MemoryFileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "core/base/FilePaths.h"
#include "core/base/NamePattern.h"

namespace vindrel {

class TMemoryFileSystem::TReader final : public IReadableFile {
 public:
  TReader(TMemoryFileSystem& fs, const std::string& bytes) : fs_(fs), bytes_(bytes) {
    ++fs_.open_count_;
  }
  ~TReader() override {
    // A destructor cannot report the error, but the plan still gets to see the close.
    fs_.Fault(FsCall::kClose);
    --fs_.open_count_;
  }

  // With 10 bytes and a limit of 4, reads give 4, 4 and 2 bytes, then 0 with no error, which marks
  // the end.
  int Read(char* buffer, std::size_t size, std::size_t& done) override {
    if (int error = fs_.Fault(FsCall::kRead)) return error;
    std::size_t take = std::min(size, bytes_.size() - pos_);
    if (fs_.read_limit_ > 0) take = std::min(take, fs_.read_limit_);
    if (take > 0) std::memcpy(buffer, bytes_.data() + pos_, take);
    pos_ += take;
    done = take;
    return 0;
  }

 private:
  TMemoryFileSystem& fs_;
  const std::string& bytes_;
  std::size_t pos_ = 0;
};

void TMemoryFileSystem::Put(const std::string& path, std::string bytes) {
  files_[path] = std::move(bytes);
}

int TMemoryFileSystem::OpenForReading(const std::string& name,
                                      std::unique_ptr<IReadableFile>& file) {
  if (int error = Fault(FsCall::kOpen)) return error;
  const auto found = files_.find(name);
  if (found == files_.end()) return ENOENT;
  file = std::make_unique<TReader>(*this, found->second);
  return 0;
}

int TMemoryFileSystem::BeginSave(const std::string&, std::unique_ptr<ISaveFile>&, std::string&) {
  return EROFS;
}

bool TMemoryFileSystem::IsExistingFile(const std::string& name) {
  // An injected fault looks to the caller like a name that does not exist.
  if (Fault(FsCall::kStat) != 0) return false;
  const std::string pattern = BaseNameOf(name);
  if (!HasWildcards(pattern)) return files_.count(name) == 1;
  const std::string prefix = FolderOf(name) + "/";
  std::vector<std::string> names;
  // For the folder "a", "a/b.skt" offers "b.skt" to the pattern, while "a/b/c.skt" is passed over
  // because a further slash follows the prefix.
  for (const auto& [path, bytes] : files_) {
    if (path.compare(0, prefix.size(), prefix) == 0 &&
        path.find('/', prefix.size()) == std::string::npos) {
      names.push_back(path.substr(prefix.size()));
    }
  }
  return FirstMatch(pattern, names) != nullptr;  // every file here was written in 2020
}

}  // namespace vindrel
