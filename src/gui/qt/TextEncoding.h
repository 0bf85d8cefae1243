#pragma once

#include <QString>
#include <string_view>

namespace vindrel {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view bytes);

// Windows-1252 bytes as text; the five bytes it leaves undefined map to the C1 controls.
QString FromCp1252(std::string_view bytes);

// How the window shows bytes: valid UTF-8 as UTF-8, anything else as Windows-1252.
QString DisplayText(std::string_view bytes);

}  // namespace vindrel
