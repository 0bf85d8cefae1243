#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace vindrel {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view bytes);

// Windows-1252 bytes as text; the five bytes it leaves undefined map to the C1 controls.
QString FromCp1252(std::string_view bytes);

// Windows-1252 bytes as UTF-8, and back. Every byte from 1 to 255 maps to its own character, so
// the round trip gives back the same bytes; a character the code page lacks comes back as '?',
// a byte that is no part of valid UTF-8 as itself.
std::string Cp1252ToUtf8(std::string_view bytes);
std::string Utf8ToCp1252(std::string_view utf8);

// How the window shows bytes: valid UTF-8 as UTF-8, anything else as Windows-1252.
QString DisplayText(std::string_view bytes);

}  // namespace vindrel
