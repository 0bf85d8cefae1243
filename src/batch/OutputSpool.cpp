/*
 * Holds the script in a temporary file until it can go to a stream in one copy. FileName makes the
 * folder and names the file in it, the script is then written under that name by others, and
 * CopyTo reads it back. The folder's name doubles as the sign that there is something to remove.
 */
#include "batch/OutputSpool.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <system_error>
#include <vector>

#ifndef _WIN32
#include <stdlib.h>
#endif

#include "batch/BatchRun.h"

namespace vindrel {

namespace {

[[noreturn]] void Fail(const std::string& what, int error) {
  throw EBatchOutputError(what + ": " + std::strerror(error));
}

std::string MakePrivateFolder() {
  std::error_code error;
  const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
  if (error) Fail("Cannot find the temporary folder", error.value());
#ifdef _WIN32
  // The folder takes the user's own rights from the temporary folder it is made in.
  std::random_device random;
  // A name already taken makes create_directory return false without an error, so another is
  // tried; a real error ends the loop. When all 100 names were taken, error is still clear and
  // EEXIST is reported instead.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto name = "vindrel-batch-" + std::to_string(random()) + std::to_string(random());
    const std::filesystem::path folder = temp / name;
    if (std::filesystem::create_directory(folder, error)) return folder.string();
    if (error) break;
  }
  Fail("Cannot make a temporary folder in " + temp.string(), error ? error.value() : EEXIST);
#else
  std::string pattern = (temp / "vindrel-batch-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) {  // made for this user alone (0700)
    Fail("Cannot make a temporary folder in " + temp.string(), errno);
  }
  return pattern;
#endif
}

}  // namespace

TOutputSpool::~TOutputSpool() {
  if (folder_.empty()) return;
  std::error_code ignored;
  // The error_code overload reports a failed removal there instead of throwing out of the
  // destructor.
  std::filesystem::remove_all(folder_, ignored);
}

const std::string& TOutputSpool::FileName() {
  if (folder_.empty()) {
    folder_ = MakePrivateFolder();
    file_ = (std::filesystem::path(folder_) / "script.bat").string();
  }
  return file_;
}

void TOutputSpool::CopyTo(std::FILE* stream) const {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> spool(std::fopen(file_.c_str(), "rb"),
                                                              &std::fclose);
  if (!spool) Fail("Cannot read the script back from " + file_, errno);
  std::vector<char> block(std::size_t{1} << 20);
  for (;;) {
    const std::size_t got = std::fread(block.data(), 1, block.size(), spool.get());
    if (got > 0 && std::fwrite(block.data(), 1, got, stream) != got) {
      Fail("Cannot write to standard output", errno);
    }
    // A short read means end of file or an error, and only ferror tells which. A file of 2.5
    // blocks takes two full reads and a half one; one of exactly 2 blocks ends on a third read of
    // 0 bytes.
    if (got < block.size()) {
      if (std::ferror(spool.get())) Fail("Cannot read the script back from " + file_, errno);
      break;
    }
  }
  // Bytes still in the stream's buffer may fail only now, so the copy has not succeeded before
  // this.
  if (std::fflush(stream) != 0) Fail("Cannot write to standard output", errno);
}

}  // namespace vindrel
