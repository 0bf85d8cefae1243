/*
 * Builds the message for a refused character and shows it through the application object; while
 * there is none, nothing is shown.
 */
#include "gui/vcl/RefusedCharacter.h"

#include <cstdio>
#include <string>

#include "gui/vcl/Application.h"

namespace vindrel {

namespace {

std::string RefusedCharacterMessage(char32_t character, std::string_view encoding) {
  char code[16];
  // Pads to four hex digits: 0x41 gives U+0041, 0x1F600 gives U+1F600.
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
  return std::string(code) + " cannot be entered here: this text is kept in " +
         std::string(encoding) + ", which has no such character";
}

}  // namespace

void TellCharacterRefused(char32_t character, std::string_view encoding) {
  if (Application != nullptr) {
    Application->ShowErrorBox(RefusedCharacterMessage(character, encoding));
  }
}

}  // namespace vindrel
