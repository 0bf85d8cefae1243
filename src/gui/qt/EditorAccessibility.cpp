/*
 * Answers an assistive technology's questions about a plain editor's text and carries out its
 * edits. Qt asks the factory for an accessible object, which turns the character offsets of Qt's
 * interfaces into Scintilla's byte positions, asks Scintilla, and turns the answers back. The
 * pieces of text before, at and after an offset all rest on one search for boundaries in bytes.
 * Attaching an editor installs the factory and the activation observer once for the process, then
 * gives the editor its own announcer.
 */
#include "gui/qt/EditorAccessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <algorithm>
#include <limits>

#include "gui/qt/EditorAnnouncer.h"
#include "gui/qt/EditorOffsets.h"
#include "gui/qt/EditorSelection.h"
#include "gui/qt/PlainEditor.h"
#include "gui/qt/ScreenPixels.h"

namespace vindrel {

namespace {

using Sci = QsciScintillaBase;

// The editor's accessible text. Offsets count characters (Unicode code points).
class EditorAccessible : public QAccessibleWidget,
                         public QAccessibleTextInterface,
                         public QAccessibleEditableTextInterface {
 public:
  explicit EditorAccessible(PlainEditor* editor)
      : QAccessibleWidget(editor, QAccessible::EditableText), editor_(*editor), offsets_(*editor) {}
  using QAccessibleWidget::text;  // the widget's text by kind, beside the text interface's range

  // Qt's rectangle goes through the same conversion as characterRect, so that the editor and its
  // characters are given in one measure.
  QRect rect() const override { return ToScreenPixels(editor_, QAccessibleWidget::rect()); }

  // The casts matter: with several base classes, each interface has its own address inside the
  // object, and a void pointer to the object itself would be read as the wrong one.
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface) {
      return static_cast<QAccessibleEditableTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    // Asked of the editor at each call, so a change of its read-only setting shows at once.
    state.editable = !editor_.isReadOnly();
    state.readOnly = editor_.isReadOnly();
    state.multiLine = true;
    state.selectableText = true;
    return state;
  }

  // The text interface.
  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    // One selection is offered, with index 0. Another index, or an empty selection, gives 0 and 0.
    if (index != 0 || selectionCount() == 0) return;
    *start = Offset(Send(Sci::SCI_GETSELECTIONSTART));
    *end = Offset(Send(Sci::SCI_GETSELECTIONEND));
  }
  int selectionCount() const override { return Send(Sci::SCI_GETSELECTIONEMPTY) ? 0 : 1; }
  // Replaces the selection there is, since only one is offered.
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int index) override {
    // Collapses the selection onto the caret, which stays where it is.
    if (index == 0) Send(Sci::SCI_SETEMPTYSELECTION, Send(Sci::SCI_GETCURRENTPOS));
  }
  // The start becomes the anchor and the end the caret, so a start after the end puts the caret in
  // front. SelectQuietly declines while the selection is rectangular or multiple; SCI_SETSEL then
  // makes a single one of it.
  void setSelection(int index, int start, int end) override {
    if (index != 0) return;
    const long anchor = offsets_.PositionOf(start);
    const long caret = offsets_.PositionOf(end);
    if (!SelectQuietly(editor_, anchor, caret)) Send(Sci::SCI_SETSEL, anchor, caret);
  }
  int cursorPosition() const override { return Offset(Send(Sci::SCI_GETCURRENTPOS)); }
  void setCursorPosition(int position) override {
    Send(Sci::SCI_GOTOPOS, offsets_.PositionOf(position));
    Send(Sci::SCI_CHOOSECARETX);  // Up and Down go on from the new place's column
  }
  QString text(int start, int end) const override {
    // Offsets beyond the text are clamped, and an end before the start gives an empty string.
    return offsets_.Text(offsets_.PositionOf(start), offsets_.PositionOf(end));
  }
  // Finds the piece around the offset, then the piece around the character just before its start.
  // For lines in "ab\ncd\n", offset 4 lies in bytes 3 to 6; the position before 3 is 2, whose line
  // is 0 to 3, so "ab\n" is returned.
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                           int* end) const override {
    long from = 0, to = 0;
    // The order of the conditions counts: the first call fills from and to, which the later ones
    // read. A piece that starts at 0 has nothing before it.
    if (!Boundaries(offsets_.PositionOf(offset), boundary, from, to) || from == 0 ||
        !Boundaries(Send(Sci::SCI_POSITIONBEFORE, from), boundary, from, to)) {
      return Nothing(offset, start, end);
    }
    return Piece(from, to, start, end);
  }
  // Mirrors textBeforeOffset, searching again from the end of the piece found first. For lines in
  // "ab\ncd\n", offset 1 gives 0 to 3, and position 3 then gives 3 to 6. A piece that reaches the
  // end of the text has nothing after it.
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                          int* end) const override {
    long from = 0, to = 0;
    if (!Boundaries(offsets_.PositionOf(offset), boundary, from, to) || to >= offsets_.Length() ||
        !Boundaries(to, boundary, from, to)) {
      return Nothing(offset, start, end);
    }
    return Piece(from, to, start, end);
  }
  QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                       int* end) const override {
    long from = 0, to = 0;
    if (!Boundaries(offsets_.PositionOf(offset), boundary, from, to)) {
      return Nothing(offset, start, end);
    }
    return Piece(from, to, start, end);
  }
  int characterCount() const override { return Int(offsets_.CharacterCount()); }
  QRect characterRect(int offset) const override {
    const long position = offsets_.PositionOf(offset);
    const long x = Send(Sci::SCI_POINTXFROMPOSITION, 0, position);
    const long y = Send(Sci::SCI_POINTYFROMPOSITION, 0, position);
    const long next = Send(Sci::SCI_POSITIONAFTER, position);
    // At the end of the text there is no next position, and after a line's last character the next
    // one may lie further left on the line below. Both end up as a width of 1.
    const long width = next > position ? Send(Sci::SCI_POINTXFROMPOSITION, 0, next) - x : 1;
    const long height = Send(Sci::SCI_TEXTHEIGHT, Send(Sci::SCI_LINEFROMPOSITION, position));
    QRect rect(int(x), int(y), int(std::max(width, 1L)), int(height));
    // Scintilla's points are relative to the viewport, so they are mapped to the screen before the
    // conversion to screen pixels.
    rect.moveTopLeft(editor_.viewport()->mapToGlobal(rect.topLeft()));
    return ToScreenPixels(editor_, rect);
  }
  int offsetAtPoint(const QPoint& point) const override {
    // The way of characterRect backwards: from screen pixels to Qt's units, then into the
    // viewport.
    const QPoint local = editor_.viewport()->mapFromGlobal(FromScreenPixels(editor_, point));
    // The CLOSE form answers -1 where no character is near the point, which is passed on as it is.
    const long position = Send(Sci::SCI_POSITIONFROMPOINTCLOSE, local.x(), local.y());
    return position < 0 ? -1 : Offset(position);
  }
  void scrollToSubstring(int start, int end) override {
    // Scintilla takes the less important end first: where the range does not fit the view, the
    // start is the one kept visible.
    Send(Sci::SCI_SCROLLRANGE, offsets_.PositionOf(end), offsets_.PositionOf(start));
  }
  // No attributes: the text has one style. The run is the offset's line.
  QString attributes(int offset, int* start, int* end) const override {
    long from = 0, to = 0;
    if (!Boundaries(offsets_.PositionOf(offset), QAccessible::LineBoundary, from, to)) {
      *start = *end = offset;
    } else {
      *start = Offset(from);
      *end = Offset(to);
    }
    return {};
  }

  // The editable text interface.
  void deleteText(int start, int end) override {
    const long from = offsets_.PositionOf(start);
    // The length is in bytes: deleting characters 1 to 2 of "åäö" removes 2 bytes from position 2.
    Send(Sci::SCI_DELETERANGE, from, offsets_.PositionOf(end) - from);
  }
  void insertText(int offset, const QString& text) override {
    if (!editor_.Accepts(text)) return;
    const QByteArray bytes = text.toUtf8();
    // Scintilla reads up to the zero byte that QByteArray keeps after its data.
    editor_.SendScintilla(Sci::SCI_INSERTTEXT, static_cast<uintptr_t>(offsets_.PositionOf(offset)),
                          bytes.constData());
  }
  void replaceText(int start, int end, const QString& text) override {
    // Asked before the deletion, so that a refused text does not cost the old one. The insertion
    // can use start again, as deleting what follows it leaves that offset in place.
    if (!editor_.Accepts(text)) return;
    deleteText(start, end);
    insertText(start, text);
  }

 private:
  long Send(unsigned message, long wparam = 0, long lparam = 0) const {
    return editor_.SendScintilla(message, static_cast<unsigned long>(wparam), lparam);
  }
  // The interfaces count in int, so a larger value is held at the largest int instead of wrapping
  // round.
  static int Int(long value) { return int(std::min<long>(value, std::numeric_limits<int>::max())); }

  int Offset(long position) const { return Int(offsets_.OffsetOf(position)); }

  // The answer where there is no piece: an empty string, with both ends at the offset clamped into
  // the text.
  QString Nothing(int offset, int* start, int* end) const {
    *start = *end = std::clamp(offset, 0, characterCount());
    return {};
  }
  QString Piece(long from, long to, int* start, int* end) const {
    *start = Offset(from);
    *end = Offset(to);
    return offsets_.Text(from, to);
  }

  // The piece of the given kind around a byte position: false where there is none. A line is
  // taken with its line break; each line is also a sentence and a paragraph.
  bool Boundaries(long position, QAccessible::TextBoundaryType boundary, long& from,
                  long& to) const {
    const long length = offsets_.Length();
    switch (boundary) {
      case QAccessible::CharBoundary:
        if (position >= length) return false;
        from = position;
        to = Send(Sci::SCI_POSITIONAFTER, position);
        return true;
      case QAccessible::WordBoundary:
        // The last argument 1 lets only word characters count, so from equals to where no word
        // touches the position.
        from = Send(Sci::SCI_WORDSTARTPOSITION, position, 1);
        to = Send(Sci::SCI_WORDENDPOSITION, position, 1);
        if (from == to) {  // between words: the word before
          // With 0, the run of like characters before the position is passed over. In "ab  cd",
          // position 3 first gives 3 and 3; to then becomes 2 and from 0, the word "ab".
          to = Send(Sci::SCI_WORDSTARTPOSITION, position, 0);
          if (to == 0) return false;
          from = Send(Sci::SCI_WORDSTARTPOSITION, to, 1);
        }
        // False where punctuation, not a word, stands before the gap: from and to are then the
        // same.
        return from < to;
      case QAccessible::SentenceBoundary:
      case QAccessible::ParagraphBoundary:
      case QAccessible::LineBoundary: {
        const long line = Send(Sci::SCI_LINEFROMPOSITION, position);
        from = Send(Sci::SCI_POSITIONFROMLINE, line);
        to = Send(Sci::SCI_POSITIONFROMLINE, line + 1);
        if (to < from) to = length;  // the last line
        return true;
      }
      case QAccessible::NoBoundary:
        from = 0;
        to = length;
        return true;
    }
    return false;
  }

  PlainEditor& editor_;
  EditorOffsets offsets_;
};

// Qt asks this for objects of other kinds too; nullptr leaves those to the other factories. Qt
// owns the interface returned.
QAccessibleInterface* EditorAccessibleFactory(const QString&, QObject* object) {
  auto* editor = dynamic_cast<PlainEditor*>(object);
  return editor ? new EditorAccessible(editor) : nullptr;
}

// When an assistive technology starts, the editors make their character index at once (a
// pass over the text, a second for 200 MB), rather than at the first key the user presses.
// Once made, an index is kept up to date through every change, a new text included.
class IndexOnActivation : public QAccessible::ActivationObserver {
 public:
  void accessibilityActiveChanged(bool active) override {
    if (!active) return;
    for (QWidget* widget : QApplication::allWidgets()) {
      // A passing EditorOffsets will do, as the index is kept by Scintilla and not by the object.
      if (auto* editor = dynamic_cast<PlainEditor*>(widget)) EditorOffsets(*editor).Prepare();
    }
  }
};

}  // namespace

void AttachEditorAccessibility(PlainEditor& editor) {
  static const bool installed = [] {
    // Installed after QScintilla's own factory, so asked before it.
    QAccessible::installFactory(EditorAccessibleFactory);
    // Static because Qt keeps the pointer after this function has returned.
    static IndexOnActivation observer;
    QAccessible::installActivationObserver(&observer);
    return true;
  }();
  (void)installed;
  // The observer hears only of changes, so an editor made while a technology is already active
  // prepares its index here.
  if (QAccessible::isActive()) EditorOffsets(editor).Prepare();
  new EditorAnnouncer(editor);
}

}  // namespace vindrel
