/*
 * Turns Scintilla's notices of change into accessibility events. A removal is told at once, while
 * its text can still be read; an insertion waits in pending_ until its text is there. Both
 * handlers therefore begin by settling the waiting insertion, which keeps the events in the order
 * of the changes and the offsets true to the text they are read from.
 */
#include "gui/qt/EditorAnnouncer.h"

#include <QAccessible>
#include <algorithm>
#include <limits>
#include <utility>

#include "gui/qt/PlainEditor.h"
#include "gui/qt/TextChangeSignal.h"

namespace vindrel {

namespace {

using Sci = QsciScintillaBase;

// The most characters a change carries its text for. Screen readers speak no more of an
// insertion (Orca passes over more than 5000 characters); a larger change is told by its place
// and length only, so that a generated script of hundreds of megabytes is not copied, converted
// and sent whole.
constexpr long kLargestCarriedText = 5000;

int Int(long value) {
  return int(std::min<long>(value, std::numeric_limits<int>::max()));
}

}  // namespace

EditorAnnouncer::EditorAnnouncer(PlainEditor& editor)
    : QObject(&editor), editor_(editor), offsets_(editor) {
  QObject::connect(&editor, &QsciScintillaBase::SCN_MODIFIED, this,
                   [this](int position, int type, const char*, int length, int, int, int, int, int,
                          int) { Modified(position, type, length); });
  QObject::connect(&editor, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int) { Updated(); });
}

void EditorAnnouncer::Modified(long position, int type, long length) {
  // Must come first: the text still stands as the earlier insertion left it, before the change now
  // told of.
  AnnounceInsertion();
  if (!QAccessible::isActive()) return;
  if (type & Sci::SC_MOD_BEFOREINSERT) {
    pending_ = Change{position, length, offsets_.OffsetOf(position)};
  } else if (type & Sci::SC_MOD_BEFOREDELETE) {
    const long offset = offsets_.OffsetOf(position);
    // Counted as a difference of offsets, since length is in bytes: "åb" is 3 bytes but 2
    // characters.
    const long characters = offsets_.OffsetOf(position + length) - offset;
    if (characters <= kLargestCarriedText) {
      QAccessibleTextRemoveEvent event(&editor_, Int(offset),
                                       offsets_.Text(position, position + length));
      QAccessible::updateAccessibility(&event);
    } else {
      SignalTextChange(QAccessible::queryAccessibleInterface(&editor_), TextChange::kRemoved,
                       offset, characters);
    }
    // Makes the next update tell the caret even at an unchanged offset, as after deleting the
    // character that follows it.
    caret_ = -1;
  }
}

void EditorAnnouncer::Updated() {
  AnnounceInsertion();
  if (!QAccessible::isActive()) {
    caret_ = -1;
    return;
  }
  const long caret = offsets_.OffsetOf(editor_.SendScintilla(Sci::SCI_GETCURRENTPOS));
  // Updates also come for other reasons, such as scrolling; an unmoved caret is not told again.
  if (caret == caret_) return;
  caret_ = caret;
  QAccessibleTextCursorEvent event(&editor_, Int(caret));
  QAccessible::updateAccessibility(&event);
}

void EditorAnnouncer::AnnounceInsertion() {
  if (pending_.length < 0) return;
  // Emptied before any event goes out, so a call made during the event finds nothing waiting.
  const Change change = std::exchange(pending_, Change{});
  if (!QAccessible::isActive()) return;
  const long end = change.position + change.length;
  // The text is in now, so its end can be counted: 6 bytes of "åäö" put at position 10, offset 8,
  // end at 16, offset 11, which makes 3 characters.
  const long characters = offsets_.OffsetOf(end) - change.offset;
  if (characters <= kLargestCarriedText) {
    QAccessibleTextInsertEvent event(&editor_, Int(change.offset),
                                     offsets_.Text(change.position, end));
    QAccessible::updateAccessibility(&event);
  } else {
    SignalTextChange(QAccessible::queryAccessibleInterface(&editor_), TextChange::kInserted,
                     change.offset, characters);
  }
  caret_ = -1;
}

}  // namespace vindrel
