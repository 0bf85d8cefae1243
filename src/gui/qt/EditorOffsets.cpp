/*
 * Translates between byte positions and character offsets by way of the line: Scintilla's tables
 * give the line and its start in both measures, and only the rest is counted. Both directions
 * first see to it that the index exists.
 */
#include "gui/qt/EditorOffsets.h"

#include <algorithm>
#include <string>

#include "gui/qt/PlainEditor.h"

namespace vindrel {

namespace {
constexpr long kUtf32 = QsciScintillaBase::SC_LINECHARACTERINDEX_UTF32;
}  // namespace

long EditorOffsets::Send(unsigned message, long wparam, long lparam) const {
  return editor_.SendScintilla(message, static_cast<unsigned long>(wparam), lparam);
}

void EditorOffsets::EnsureIndex() const {
  if ((Send(QsciScintillaBase::SCI_GETLINECHARACTERINDEX) & kUtf32) == 0) {
    Send(QsciScintillaBase::SCI_ALLOCATELINECHARACTERINDEX, kUtf32);
  }
}

long EditorOffsets::Length() const {
  return Send(QsciScintillaBase::SCI_GETTEXTLENGTH);
}

long EditorOffsets::OffsetOf(long position) const {
  EnsureIndex();
  position = std::clamp(position, 0L, Length());
  const long line = Send(QsciScintillaBase::SCI_LINEFROMPOSITION, position);
  const long line_start = Send(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
  return Send(QsciScintillaBase::SCI_INDEXPOSITIONFROMLINE, line, kUtf32) +
         Send(QsciScintillaBase::SCI_COUNTCHARACTERS, line_start, position);
}

// The same steps backwards: offset 4 is 1 past the line's character 3, so one character on from
// byte 4, position 5.
long EditorOffsets::PositionOf(long offset) const {
  EnsureIndex();
  if (offset <= 0) return 0;
  const long length = Length();
  const long line = Send(QsciScintillaBase::SCI_LINEFROMINDEXPOSITION, offset, kUtf32);
  const long line_start = Send(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
  const long within = offset - Send(QsciScintillaBase::SCI_INDEXPOSITIONFROMLINE, line, kUtf32);
  if (within <= 0) return line_start;
  // Scintilla answers 0 for a place beyond the text.
  const long position = Send(QsciScintillaBase::SCI_POSITIONRELATIVE, line_start, within);
  return position > 0 ? std::min(position, length) : length;
}

long EditorOffsets::CharacterCount() const {
  return OffsetOf(Length());
}

QString EditorOffsets::Text(long from, long to) const {
  from = std::clamp(from, 0L, Length());
  to = std::clamp(to, from, Length());
  if (from == to) return {};
  // One byte more than the text, for the zero Scintilla writes after it; it is left out of the
  // string.
  std::string bytes(static_cast<std::size_t>(to - from) + 1, '\0');
  editor_.SendScintilla(QsciScintillaBase::SCI_GETTEXTRANGE, from, to, bytes.data());
  return QString::fromUtf8(bytes.data(), to - from);
}

}  // namespace vindrel
