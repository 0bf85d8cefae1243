#include "core/texts/ColumnText.h"

#include <cstdint>
#include <limits>

namespace vindrel {

namespace {

bool IsDecimal(char c) {
  return c >= '0' && c <= '9';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Digits of the given base to the end of text, at least one; the magnitude, or nothing when a
// non-digit comes or the magnitude leaves what a signed 32-bit integer can hold after negation.
std::optional<std::int64_t> Digits(std::string_view text, int base) {
  if (text.empty()) return std::nullopt;
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t value = 0;
  for (char c : text) {
    const int digit = base == 16 ? HexValue(c) : (IsDecimal(c) ? c - '0' : -1);
    if (digit < 0) return std::nullopt;
    value = value * base + digit;
    if (value > kLimit) return std::nullopt;
  }
  return value;
}

std::optional<int> Fit(std::optional<std::int64_t> magnitude, bool negative) {
  if (!magnitude) return std::nullopt;
  const std::int64_t value = negative ? -*magnitude : *magnitude;
  if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace

std::optional<int> ConvertColumnText(std::string_view text) {
  std::size_t p = 0;
  while (p < text.size() && text[p] == ' ') ++p;
  std::string_view rest = text.substr(p);
  if (rest.empty()) return std::nullopt;
  const char first = rest.front();
  if (first == '-' || first == '+') return Fit(Digits(rest.substr(1), 10), first == '-');
  if (first == '$' || first == 'x' || first == 'X') return Fit(Digits(rest.substr(1), 16), false);
  if (first == '0' && rest.size() >= 2 && (rest[1] == 'x' || rest[1] == 'X')) {
    return Fit(Digits(rest.substr(2), 16), false);
  }
  return Fit(Digits(rest, 10), false);
}

}  // namespace vindrel
