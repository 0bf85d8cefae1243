#pragma once

#include <memory>
#include <string>
#include <utility>

#include "core/base/FileSystem.h"

namespace vindrel {

// A file access that hands every call on to another one unchanged. Derive from it to change a
// few calls and keep the rest, as test doubles do.
class TForwardingFileSystem : public IFileSystem {
 public:
  explicit TForwardingFileSystem(IFileSystem& inner) : inner_(inner) {}
  // Hands the calls on to a file access of its own, such as NewSystemFileSystem(plan).
  explicit TForwardingFileSystem(std::unique_ptr<IFileSystem> owned)
      : owned_(std::move(owned)), inner_(*owned_) {}

  int OpenForReading(const std::string& name, std::unique_ptr<IReadableFile>& file) override {
    return inner_.OpenForReading(name, file);
  }
  int BeginSave(const std::string& name, std::unique_ptr<ISaveFile>& save,
                std::string& left_copy) override {
    return inner_.BeginSave(name, save, left_copy);
  }
  bool IsExistingFile(const std::string& name) override { return inner_.IsExistingFile(name); }

 protected:
  IFileSystem& inner() { return inner_; }

 private:
  std::unique_ptr<IFileSystem> owned_;
  IFileSystem& inner_;
};

}  // namespace vindrel
