/*
 * Gives each object a folder of its own on disk and deletes it, content included, when the object
 * goes. Files are written and read as raw bytes, so tests can compare line breaks exactly.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#ifdef _WIN32
#include <random>
#endif
#include <stdexcept>

namespace vindrel::test {

TempDir::TempDir() {
#ifdef _WIN32
  // No mkdtemp on Windows: a fresh name, made ours by create_directory.
  static unsigned counter = 0;
  const auto base = std::filesystem::temp_directory_path();
  for (unsigned attempt = 0; path_.empty(); ++attempt) {
    if (attempt == 1000) throw std::runtime_error("no temporary folder");
    // The counter changes on each attempt, so names still vary if the random device repeats a
    // value.
    const auto salt = static_cast<unsigned>(std::random_device{}()) ^ ++counter;
    const auto folder = base / ("vindrel-test-" + std::to_string(salt));
    // The call returns false when the folder already exists; path_ then stays empty and the loop
    // tries another name.
    if (std::filesystem::create_directory(folder)) path_ = folder.string();
  }
#else
  std::string pattern = (std::filesystem::temp_directory_path() / "vindrel-test-XXXXXX").string();
  // mkdtemp creates the folder and writes the chosen name over the X's, so the string must be
  // writable.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
#endif
}

TempDir::~TempDir() {
  // Errors are collected here and ignored, because an exception leaving a destructor would end the
  // test program.
  std::error_code ec;
  // Make everything writable again so that tests of read-only files clean up too.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // The rights are added before the iterator moves on, so that it can then enter a folder that
    // was locked.
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  }
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::File(std::string_view name) const {
  return path_ + "/" + std::string(name);
}

std::string TempDir::Write(std::string_view name, std::string_view bytes) const {
  const std::string path = File(name);
  // Without binary mode, Windows would turn each "\n" into "\r\n".
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
  return path;
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace vindrel::test
