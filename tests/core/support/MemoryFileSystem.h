#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include "core/base/FileSystem.h"

namespace vindrel {

// A file access over files held in memory, for reading only: fuzz runs touch no disk.
//
// Files are added with Put; every name is taken literally, and "folder/name" lists name in
// folder. Each read hands out at most ReadLimit bytes (0: as many as asked), so that short reads
// split the data the way a pipe or a slow disk would. Saves fail with EROFS. OpenCount tells how
// many files are open. A fault plan, if given, is asked before each open, read and close.
class TMemoryFileSystem final : public IFileSystem {
 public:
  explicit TMemoryFileSystem(IFaultPlan* plan = nullptr) : plan_(plan) {}

  void Put(const std::string& path, std::string bytes);
  void SetReadLimit(std::size_t limit) { read_limit_ = limit; }
  int OpenCount() const { return open_count_; }

  int OpenForReading(const std::string& name, std::unique_ptr<IReadableFile>& file) override;
  int BeginSave(const std::string& name, std::unique_ptr<ISaveFile>& save,
                std::string& left_copy) override;
  bool IsExistingFile(const std::string& name) override;

 private:
  class TReader;
  int Fault(FsCall kind) const { return plan_ != nullptr ? plan_->Next(kind) : 0; }

  IFaultPlan* plan_;
  std::map<std::string, std::string> files_;
  int open_count_ = 0;
  std::size_t read_limit_ = 0;
};

}  // namespace vindrel
