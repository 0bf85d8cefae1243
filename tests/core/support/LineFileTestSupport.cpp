/*
 * Runs steps on line files and turns the errors they raise into plain numbers, so that tables of
 * cases can be checked by comparison.
 */
#include "support/LineFileTestSupport.h"

#include <gtest/gtest.h>

#include <utility>

#include "core/base/Errors.h"
#include "core/base/LineFile.h"

namespace vindrel::test {

// An exception of another type is not caught here and reaches the test.
int CodeOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const EInOutError& error) {
    return error.ErrorCode();
  }
  return 0;
}

void PrintTo(const OpenCase& c, std::ostream* os) {
  *os << c.label;
}

void ExpectOpenCodes(const OpenCase& c) {
  TempDir dir;
  const std::string name = c.make_name(dir);
  TLineFile file;
  EXPECT_EQ(CodeOf([&] { file.OpenForReading(name); }), c.reading_code);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(CodeOf([&] { file.CreateForWriting(name); }), c.writing_code);
  EXPECT_EQ(file.IsOpen(), c.writing_code == 0);  // an unfinished save is let go unwritten
}

void PrintTo(const ExistsCase& c, std::ostream* os) {
  *os << c.label;
}

std::function<void(const TempDir&)> Files(std::vector<const char*> names) {
  // The closure owns the vector but not the characters, so the names must outlive it, as string
  // literals do.
  return [names = std::move(names)](const TempDir& d) {
    for (const char* name : names) d.Write(name, "x");
  };
}

}  // namespace vindrel::test
