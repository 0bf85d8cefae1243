#include "core/texts/ColumnText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vindrel {
namespace {

bool IsDecimal(char c) {
  return c >= '0' && c <= '9';
}

std::optional<int> Hex(char c) {
  if (IsDecimal(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

// The column texts a placeholder can hold (two, one or no characters) that convert, written out
// class by class; every other such text must fail.
std::optional<int> ExpectedColumn(const std::string& t) {
  if (t.size() == 1) return IsDecimal(t[0]) ? std::optional<int>(t[0] - '0') : std::nullopt;
  if (t.size() != 2) return std::nullopt;
  const char a = t[0];
  const char b = t[1];
  if (IsDecimal(a) && IsDecimal(b)) return (a - '0') * 10 + (b - '0');
  if ((a == ' ' || a == '+') && IsDecimal(b)) return b - '0';
  if (a == '-' && IsDecimal(b)) return -(b - '0');
  if ((a == '$' || a == 'x' || a == 'X') && Hex(b)) return Hex(b);
  return std::nullopt;
}

TEST(ConvertColumnText, ExactlyTheTableOfShortTextsConverts) {
  EXPECT_EQ(ConvertColumnText(""), std::nullopt);
  int converting = 0;
  for (int a = 0; a < 256; ++a) {
    const std::string one(1, static_cast<char>(a));
    ASSERT_EQ(ConvertColumnText(one), ExpectedColumn(one)) << "byte " << a;
    for (int b = 0; b < 256; ++b) {
      const std::string two{static_cast<char>(a), static_cast<char>(b)};
      const auto got = ConvertColumnText(two);
      ASSERT_EQ(got, ExpectedColumn(two)) << "bytes " << a << " " << b;
      if (got) ++converting;
    }
  }
  // 100 two-digit texts, 3 x 10 signed or blank ones, 3 x 22 prefixed hex ones.
  EXPECT_EQ(converting, 100 + 30 + 66);
}

// The same rule on longer texts, where only the rule itself says what converts.
TEST(ConvertColumnText, LongerTextsFollowTheSameRule) {
  struct Case {
    const char* text;
    std::optional<int> value;
  };
  const Case cases[] = {
      {"  12", 12},
      {"007", 7},
      {"-12", -12},
      {"+0", 0},
      {"0x1f", 31},
      {"0X1F", 31},
      {"$ff", 255},
      {"  x10", 16},
      {"12 ", std::nullopt},
      {"- 1", std::nullopt},
      {"-$1", std::nullopt},
      {"+0x1", std::nullopt},
      {"1-", std::nullopt},
      {"\t1", std::nullopt},
      {"0x", std::nullopt},
      {"   ", std::nullopt},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", std::nullopt},
      {"99999999999", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConvertColumnText(c.text), c.value) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace vindrel
