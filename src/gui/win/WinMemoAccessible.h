#pragma once

#include <windows.h>

#include <string>

namespace vindrel {

// What the editor (Scintilla's Win32 control) tells assistive technology of its caret, each
// found through Scintilla's line table, whatever the length of the text.

// The text of the caret's line, without its line break, as the bytes stand.
std::string CaretLine(HWND editor);

// The caret's place on the screen: a line high, one pixel wide, at the caret.
RECT CaretPlace(HWND editor);

}  // namespace vindrel
