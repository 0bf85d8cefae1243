/*
 * Changes a plain selection by setting its anchor and caret directly, and offers text to other
 * programs in two ways. SelectQuietly is the common path: it checks the kind of selection, sets
 * it, then claims the primary selection and tells the editor's listeners. The extending commands
 * are made from a plain movement followed by SelectQuietly. A false result means nothing was
 * changed, which leaves the caller free to act otherwise. Of the two kinds of clipboard data, one
 * reads the editor when asked, the other holds its bytes.
 */
#include "gui/qt/EditorSelection.h"

#include <Qsci/qscicommand.h>
#include <QClipboard>
#include <QGuiApplication>
#include <array>
#include <utility>

#include "gui/qt/PlainEditor.h"

namespace vindrel {

namespace {

using Sci = QsciScintillaBase;

// Each command that extends the selection, with the plain movement it extends by.
constexpr std::array<std::pair<int, int>, 26> kExtensions{{
    {QsciCommand::LineDownExtend, QsciCommand::LineDown},
    {QsciCommand::LineUpExtend, QsciCommand::LineUp},
    {QsciCommand::ParaDownExtend, QsciCommand::ParaDown},
    {QsciCommand::ParaUpExtend, QsciCommand::ParaUp},
    {QsciCommand::CharLeftExtend, QsciCommand::CharLeft},
    {QsciCommand::CharRightExtend, QsciCommand::CharRight},
    {QsciCommand::WordLeftExtend, QsciCommand::WordLeft},
    {QsciCommand::WordRightExtend, QsciCommand::WordRight},
    {QsciCommand::WordLeftEndExtend, QsciCommand::WordLeftEnd},
    {QsciCommand::WordRightEndExtend, QsciCommand::WordRightEnd},
    {QsciCommand::WordPartLeftExtend, QsciCommand::WordPartLeft},
    {QsciCommand::WordPartRightExtend, QsciCommand::WordPartRight},
    {QsciCommand::HomeExtend, QsciCommand::Home},
    {QsciCommand::HomeDisplayExtend, QsciCommand::HomeDisplay},
    {QsciCommand::HomeWrapExtend, QsciCommand::HomeWrap},
    {QsciCommand::VCHomeExtend, QsciCommand::VCHome},
    {QsciCommand::VCHomeWrapExtend, QsciCommand::VCHomeWrap},
    {QsciCommand::LineEndExtend, QsciCommand::LineEnd},
    {QsciCommand::LineEndDisplayExtend, QsciCommand::LineEndDisplay},
    {QsciCommand::LineEndWrapExtend, QsciCommand::LineEndWrap},
    {QsciCommand::DocumentStartExtend, QsciCommand::DocumentStart},
    {QsciCommand::DocumentEndExtend, QsciCommand::DocumentEnd},
    {QsciCommand::PageUpExtend, QsciCommand::PageUp},
    {QsciCommand::PageDownExtend, QsciCommand::PageDown},
    {QsciCommand::StutteredPageUpExtend, QsciCommand::StutteredPageUp},
    {QsciCommand::StutteredPageDownExtend, QsciCommand::StutteredPageDown},
}};

// One anchor and one caret can describe only this kind of selection. A rectangular one, or several
// at once, would be lost if it were set by SetRun.
bool HoldsOnePlainRun(const PlainEditor& editor) {
  return editor.SendScintilla(Sci::SCI_GETSELECTIONMODE) == Sci::SC_SEL_STREAM &&
         editor.SendScintilla(Sci::SCI_GETSELECTIONS) == 1;
}

void SetRun(PlainEditor& editor, long anchor, long caret) {
  editor.SendScintilla(Sci::SCI_SETSELECTIONNANCHOR, 0UL, anchor);
  editor.SendScintilla(Sci::SCI_SETSELECTIONNCARET, 0UL, caret);
}

// Offers the editor's selection as the primary selection, to be read when asked for. Claimed
// anew at every change, as a program does that owns the primary selection.
void ClaimPrimarySelection(PlainEditor& editor) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  const bool selected = editor.SendScintilla(Sci::SCI_GETSELECTIONEMPTY) == 0;
  // An empty selection claims nothing, and neither does a system without a primary selection. An
  // offer made earlier may then still stand, and yields no bytes while nothing is selected.
  if (selected && clipboard->supportsSelection()) {
    // The clipboard takes ownership of the object, so it is not deleted here.
    clipboard->setMimeData(new SelectionOnRequest(&editor), QClipboard::Selection);
  }
  // Sent for an empty selection too, with false, so that listeners can follow both ways.
  emit editor.QSCN_SELCHANGED(selected);
}

QByteArray SelectedBytes(const PlainEditor& editor) {
  const long from = editor.SendScintilla(Sci::SCI_GETSELECTIONSTART);
  const long to = editor.SendScintilla(Sci::SCI_GETSELECTIONEND);
  if (to <= from) return {};
  // One byte extra for the zero Scintilla writes at the end, cut off again below: a selection from
  // 4 to 9 takes a buffer of 6 and returns 5.
  QByteArray bytes(to - from + 1, Qt::Uninitialized);
  editor.SendScintilla(Sci::SCI_GETTEXTRANGE, from, to, bytes.data());
  bytes.chop(1);
  return bytes;
}

const QStringList& TextFormats() {
  static const QStringList formats{QStringLiteral("text/plain;charset=utf-8"),
                                   QStringLiteral("text/plain")};
  return formats;
}

// A QString is decoded here; for another type the UTF-8 bytes go out as they are.
QVariant AsRequested(QByteArray utf8, QMetaType type) {
  if (type.id() == QMetaType::QString) return QString::fromUtf8(utf8);
  return utf8;
}

}  // namespace

// anchor and caret are byte positions, and the caret may come before the anchor.
bool SelectQuietly(PlainEditor& editor, long anchor, long caret) {
  if (!HoldsOnePlainRun(editor)) return false;
  SetRun(editor, anchor, caret);
  ClaimPrimarySelection(editor);
  return true;
}

// False for a command that is neither SelectAll nor in the table, and for a selection that is not
// one plain run.
bool RunSelectionCommandQuietly(PlainEditor& editor, int command) {
  if (command == QsciCommand::SelectAll) {
    // As Scintilla selects all: the caret at the start, the anchor at the end.
    return SelectQuietly(editor, editor.SendScintilla(Sci::SCI_GETTEXTLENGTH), 0);
  }
  for (const auto& [extend, move] : kExtensions) {
    if (extend != command) continue;
    if (!HoldsOnePlainRun(editor)) return false;
    // The caret moves on its own, with nothing selected (Scintilla's plain movement, which
    // scrolls it into view and keeps its column); then the anchor goes back where it was.
    const long anchor = editor.SendScintilla(Sci::SCI_GETANCHOR);
    // Both ends are read before SetRun, which overwrites them.
    const long caret = editor.SendScintilla(Sci::SCI_GETCURRENTPOS);
    // Collapsed first because a plain movement with text selected may only go to the selection's
    // edge. With anchor 2 and caret 5 in ASCII text, CharRightExtend sets 5 and 5, moves to 6 and
    // then selects 2 to 6.
    SetRun(editor, caret, caret);
    editor.SendScintilla(static_cast<unsigned>(move));
    // Where the caret comes back to the anchor, the result is an empty selection and is still a
    // success.
    return SelectQuietly(editor, anchor, editor.SendScintilla(Sci::SCI_GETCURRENTPOS));
  }
  return false;
}

QStringList SelectionOnRequest::formats() const {
  return TextFormats();
}

bool SelectionOnRequest::hasFormat(const QString& mime_type) const {
  return TextFormats().contains(mime_type);
}

QVariant SelectionOnRequest::retrieveData(const QString& mime_type, QMetaType type) const {
  // The text is what is selected at the time of the request, not at the time of the claim. Without
  // an editor, or for a format not listed, the answer is an empty QVariant.
  if (!editor_ || !hasFormat(mime_type)) return {};
  return AsRequested(SelectedBytes(*editor_), type);
}

QStringList CopiedText::formats() const {
  return TextFormats();
}

bool CopiedText::hasFormat(const QString& mime_type) const {
  return TextFormats().contains(mime_type);
}

QVariant CopiedText::retrieveData(const QString& mime_type, QMetaType type) const {
  if (!hasFormat(mime_type)) return {};
  // Answered from the object's own bytes, so later edits in an editor do not change what is
  // pasted.
  return AsRequested(utf8_, type);
}

}  // namespace vindrel
