#pragma once

#include <optional>
#include <string_view>

namespace vindrel {

// The number a placeholder's column text names, by the integer rule the whole program uses:
// optional leading blanks, then either a sign and decimal digits, a hex prefix ("$", "x", "X",
// "0x", "0X") and hex digits, or decimal digits alone; nothing else anywhere, no trailing blanks.
// Empty when the text does not convert (or leaves the 32-bit range).
std::optional<int> ConvertColumnText(std::string_view text);

}  // namespace vindrel
