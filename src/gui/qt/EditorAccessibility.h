#pragma once

namespace vindrel {

class PlainEditor;

// The accessibility of a plain editor, for texts of millions of lines. Its accessible text
// (characters, lines, words, the caret, the selection; editable) is served from Scintilla's own
// tables through EditorOffsets: every answer looks at the line in question, never at the text
// from its start, so a screen reader that asks for the caret and its line at every key costs
// what it costs in a short text. The editor announces the caret's moves and each insertion and
// removal with its character offset, only while an assistive technology is active. QScintilla's
// own accessible, which counts the characters from the start of the text at every move of the
// caret, is never made.
// The editor must announce its changes before they happen (SC_MOD_BEFOREINSERT and
// SC_MOD_BEFOREDELETE in its event mask): QScintilla passes those on without counting anything.
// Call once for each editor, in its constructor.
void AttachEditorAccessibility(PlainEditor& editor);

}  // namespace vindrel
