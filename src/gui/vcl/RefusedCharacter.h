#pragma once

#include <string_view>

namespace vindrel {

// What the user is told when an editor refuses a character typed, pasted or dropped into it
// because the encoding its text is kept in has no such character: an error box at once, naming
// the character by its code and the encoding. The editor's text stays as it was; nothing is
// stored in the character's place. Both backends' editors refuse through it.
void TellCharacterRefused(char32_t character, std::string_view encoding);

}  // namespace vindrel
