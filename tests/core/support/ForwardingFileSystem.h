#pragma once

#include <memory>
#include <string>

#include "core/base/FileSystem.h"

namespace vindrel {

// A file access that hands every call on to another one unchanged. Derive from it to change a
// few calls and keep the rest, as test doubles do.
class TForwardingFileSystem : public IFileSystem {
 public:
  explicit TForwardingFileSystem(IFileSystem& inner) : inner_(inner) {}

  int OpenForReading(const std::string& name, std::unique_ptr<IReadableFile>& file) override {
    return inner_.OpenForReading(name, file);
  }
  int BeginSave(const std::string& name, std::unique_ptr<ISaveFile>& save) override {
    return inner_.BeginSave(name, save);
  }
  bool IsExistingFile(const std::string& name) override { return inner_.IsExistingFile(name); }
  std::string LeftRecoveryCopy(const std::string& name) override {
    return inner_.LeftRecoveryCopy(name);
  }

 protected:
  IFileSystem& inner() { return inner_; }

 private:
  IFileSystem& inner_;
};

}  // namespace vindrel
