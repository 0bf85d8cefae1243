#pragma once

#include <QString>

namespace vindrel {

class PlainEditor;

// Character offsets into an editor's text (what assistive technology counts in: characters,
// that is Unicode code points) and back to byte positions, found through Scintilla's tables
// rather than by counting from the start: the line of a position from the line-start table, the
// characters before that line from the per-line character index, and the rest by counting
// within the one line. The character index is made on the first question or by Prepare (one
// pass over the text) and kept up to date by Scintilla from then on.
class EditorOffsets {
 public:
  explicit EditorOffsets(PlainEditor& editor) : editor_(editor) {}

  // Makes the character index now, where it is not made yet.
  void Prepare() const { EnsureIndex(); }

  long OffsetOf(long position) const;
  long PositionOf(long offset) const;  // clamped into the text
  long CharacterCount() const;
  long Length() const;  // bytes
  // The text between two byte positions.
  QString Text(long from, long to) const;

 private:
  void EnsureIndex() const;
  long Send(unsigned message, long wparam = 0, long lparam = 0) const;

  PlainEditor& editor_;
};

}  // namespace vindrel
