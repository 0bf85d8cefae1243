/*
 * Checks the exact texts the error types give for codes and bad values, and the rule by which
 * ErrorBoxText ends a message with a full stop.
 */
#include <gtest/gtest.h>

#include "core/base/Errors.h"

namespace vindrel {
namespace {

TEST(InOutErrorTest, MessageTableByCode) {
  // A code without a text of its own, such as 0 or 112, falls back to "I/O error " and its number.
  const std::pair<int, const char*> cases[] = {
      {2, "File not found"},
      {3, "Invalid filename"},
      {4, "Too many open files"},
      {5, "File access denied"},
      {100, "Read beyond end of file"},
      {101, "Disk full"},
      {106, "Invalid numeric input"},
      {32, "I/O error 32"},
      {112, "I/O error 112"},
      {0, "I/O error 0"},
  };
  for (const auto& [code, message] : cases) {
    EInOutError error(code);
    EXPECT_EQ(error.ErrorCode(), code);
    EXPECT_EQ(error.Message(), message) << code;
  }
}

TEST(FailureKindsTest, Messages) {
  EXPECT_EQ(EConvertError::InvalidInteger("5]").Message(), "'5]' is not a valid integer value");
  EXPECT_EQ(EConvertError::InvalidInteger("").Message(), "'' is not a valid integer value");
  EXPECT_EQ(EListError(-1).Message(), "List index out of bounds (-1)");
}

TEST(ErrorBoxTextTest, AppendsFullStopOnlyAfterHigherCharacters) {
  EXPECT_EQ(ErrorBoxText("File not found"), "File not found.");
  EXPECT_EQ(ErrorBoxText("Done."), "Done.");
  EXPECT_EQ(ErrorBoxText("Stop!"), "Stop!");
  // The last byte decides: ')' is 0x29, below '.' at 0x2E, so nothing is added.
  EXPECT_EQ(ErrorBoxText("List index out of bounds (-1)"), "List index out of bounds (-1)");
  EXPECT_EQ(ErrorBoxText("trailing "), "trailing ");
  EXPECT_EQ(ErrorBoxText("'5]' is not a valid integer value"),
            "'5]' is not a valid integer value.");
  EXPECT_EQ(ErrorBoxText(""), "");
  EXPECT_EQ(ErrorBoxText("slash/"), "slash/.");  // '/' is 0x2F, above '.'
  // The byte must compare as unsigned: as a negative char, 0xE5 would sort below '.' and get no
  // stop.
  EXPECT_EQ(ErrorBoxText("\xe5"), "\xe5.");
}

}  // namespace
}  // namespace vindrel
