#pragma once

#include <QString>
#include <QStringView>
#include <optional>
#include <string>
#include <string_view>

namespace vindrel {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view bytes);

// Windows-1252 bytes as text; the five bytes it leaves undefined map to the C1 controls.
QString FromCp1252(std::string_view bytes);

// Windows-1252 bytes as UTF-8, and back. Every byte from 1 to 255 maps to its own character, so
// the round trip gives back the same bytes; a character the code page lacks comes back as '?'
// (an editor refuses such characters before they reach its text), a byte that is no part of
// valid UTF-8 as itself.
std::string Cp1252ToUtf8(std::string_view bytes);
std::string Utf8ToCp1252(std::string_view utf8);

// How the window shows a text, one rule for the grid and both editors. A text shows in one
// encoding as a whole: UTF-8 where all of it is valid UTF-8, else Windows-1252, in which every
// byte is one character. A text is an editor's whole text, or the whole list in the grid (every
// cell of its shown area), so a value shows the same way in the grid and in a script made from
// the list with a template in the list's encoding or in plain ASCII. (A script whose template and
// list differ holds both encodings; it shows as Windows-1252 throughout, as any program that
// reads the file in one encoding sees it.) The bytes themselves never change: a text shown as
// Windows-1252 goes back to the same bytes. What the user enters goes into the text in its
// encoding, and a character that encoding lacks is refused (FirstCharacterLacking) rather than
// stored as something else.
enum class TShownEncoding { kUtf8, kWindows1252 };

// The encoding a text shows in; a list's cells are checked one by one, as each is valid UTF-8
// exactly when the whole list is.
TShownEncoding ShownEncodingOf(std::string_view bytes);
// Bytes as text in the given encoding (for kUtf8 they must be valid UTF-8).
QString ShownText(std::string_view bytes, TShownEncoding encoding);
// Bytes that are a text on their own (a caption, a message) as the rule shows them.
QString DisplayText(std::string_view bytes);

// The first character of text that the encoding cannot hold, if any: for Windows-1252 one it has
// no byte for, for UTF-8 only half of a surrogate pair.
std::optional<char32_t> FirstCharacterLacking(QStringView text, TShownEncoding encoding);
// The name of the encoding as a message gives it.
const char* EncodingName(TShownEncoding encoding);

}  // namespace vindrel
