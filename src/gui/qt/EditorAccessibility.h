#pragma once

namespace vindrel {

// The accessibility of the plain editors. QScintilla's own accessible counts the characters
// from the start of the text to the caret at every move of the caret, whether or not anything
// listens: a second per keystroke at the end of a 200 MB script. While no assistive technology
// is active, an editor gets a plain accessible of the editable-text role instead, which costs
// nothing; once one becomes active, QScintilla's full one (text and caret) takes over.
// Installed once; idempotent.
void InstallEditorAccessibility();

}  // namespace vindrel
