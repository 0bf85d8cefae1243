#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace vindrel::test {

// The code of the EInOutError that step raises, 0 when it raises none.
int CodeOf(const std::function<void()>& step);

// A name that reading or creating a line file meets, made in a fresh folder, with the codes
// that OpenForReading and CreateForWriting fail with (0: the open works).
struct OpenCase {
  const char* label;
  std::function<std::string(const TempDir&)> make_name;
  int reading_code;
  int writing_code;
};

// Test names and failure output show the case by its label.
void PrintTo(const OpenCase& c, std::ostream* os);

// Reads, then creates, the case's name with one TLineFile: each fails with its code, or opens,
// and the file is open only after an open that worked.
void ExpectOpenCodes(const OpenCase& c);

// A folder's content, a query for the existence test inside it, and the answer it must give.
struct ExistsCase {
  const char* label;
  std::function<void(const TempDir&)> layout;
  const char* query;  // inside the folder
  bool exists;
};

void PrintTo(const ExistsCase& c, std::ostream* os);

// A layout of files with these names (content "x"), nothing else.
std::function<void(const TempDir&)> Files(std::vector<const char*> names);

// A fresh folder holding the file list.skv with the one line "old", for the tests of the share
// rule between open files.
class OldListFileTest : public ::testing::Test {
 protected:
  TempDir dir_;
  const std::string path_ = dir_.Write("list.skv", "old\r\n");
};

// Names parameterized tests by their case's label.
struct ByLabel {
  template <typename Info>
  std::string operator()(const Info& info) const {
    return info.param.label;
  }
};

}  // namespace vindrel::test
