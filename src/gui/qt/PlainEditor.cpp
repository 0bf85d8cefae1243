#include "gui/qt/PlainEditor.h"

#include <Qsci/qscicommandset.h>
#include <QKeyEvent>
#include <algorithm>

#include "gui/qt/EditorAccessibility.h"
#include "gui/qt/EditorSelection.h"
#include "gui/qt/TextEncoding.h"

namespace vindrel {

namespace {

// How much of the caret's line an input method sees on each side of the caret, in bytes.
constexpr long kInputContext = 1024;

// Bytes the text buffer holds beyond a text handed over in one piece.
constexpr std::size_t kTypingRoom = std::size_t{1} << 20;

bool IsContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

PlainEditor::PlainEditor(QWidget* parent) : QsciScintilla(parent) {
  // A document without style bytes: with no colouring they would all be 0, and they would take
  // one byte beside every byte of the text. Document options are fixed when a document is
  // created, so the editor gets a new one first; the settings below belong to it. QScintilla
  // keeps a record of the document it created: that one stays alive until the destructor.
  qscintilla_document_ = SendScintillaPtrResult(SCI_GETDOCPOINTER);
  SendScintilla(SCI_ADDREFDOCUMENT, 0UL, qscintilla_document_);
  auto* document = reinterpret_cast<void*>(
      SendScintilla(SCI_CREATEDOCUMENT, 0UL, long{SC_DOCUMENTOPTION_STYLES_NONE}));
  SendScintilla(SCI_SETDOCPOINTER, 0UL, document);
  SendScintilla(SCI_RELEASEDOCUMENT, 0UL, document);  // the editor holds it now
  for (int margin = 0; margin < 5; ++margin) {
    setMarginWidth(margin, 0);
    setMarginLineNumbers(margin, false);
  }
  setFolding(NoFoldStyle);
  setWrapMode(WrapNone);
  setEolMode(EolWindows);
  setEolVisibility(false);
  setAutoIndent(false);
  setBraceMatching(NoBraceMatch);
  setAutoCompletionSource(AcsNone);
  setCaretLineVisible(false);
  SendScintilla(SCI_SETHSCROLLBAR, 0L);
  SendScintilla(SCI_SETMARGINLEFT, 0UL, 2L);
  setUtf8(true);
  // No notification of each change: QScintilla answers every one by counting the characters
  // from the start of the text to the change (for accessibility), a second per keystroke at the
  // end of a 200 MB script. A change is seen as the text leaving its save point instead. Only
  // the notices before a change, which QScintilla passes on as they are, for the accessibility.
  SendScintilla(SCI_SETMODEVENTMASK, long{SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE});
  AttachEditorAccessibility(*this);
  QObject::connect(this, &QsciScintillaBase::SCN_SAVEPOINTLEFT, [this] {
    if (changed_) changed_();
  });
  ApplyPalette();
  // Last: QScintilla sets the policies whenever the scroll bar or wrap settings change.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

PlainEditor::~PlainEditor() {
  // QScintilla's own document back in place, as QScintilla's destructor expects; ours goes.
  SendScintilla(SCI_SETDOCPOINTER, 0UL, qscintilla_document_);
  SendScintilla(SCI_RELEASEDOCUMENT, 0UL, qscintilla_document_);
}

void PlainEditor::WatchForChanges() const {
  SendScintilla(SCI_SETSAVEPOINT);
}

std::string PlainEditor::Bytes() const {
  WatchForChanges();
  // The text in place, in one piece (the buffer's gap moved behind it), copied once from there:
  // no zero-filled buffer first, and no copy of the shown text on the way to Windows-1252.
  const auto length = static_cast<std::size_t>(SendScintilla(SCI_GETTEXTLENGTH));
  const std::string_view shown(
      static_cast<const char*>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER)), length);
  if (windows1252_) return Utf8ToCp1252(shown);
  return std::string(shown);
}

void PlainEditor::SetBytes(const std::string& bytes) {
  SendScintilla(SCI_SETUNDOCOLLECTION, 0L);
  windows1252_ = !IsValidUtf8(bytes);
  const std::string shown = windows1252_ ? Cp1252ToUtf8(bytes) : std::string();
  const std::string& text = windows1252_ ? shown : bytes;
  // Room for typing after the text: the buffer would otherwise hold the text exactly, and the
  // first keystrokes would copy all of it into a larger one.
  SendScintilla(SCI_ALLOCATE, static_cast<unsigned long>(text.size() + kTypingRoom));
  SendScintilla(SCI_SETTEXT, static_cast<uintptr_t>(0), text.c_str());
  SendScintilla(SCI_EMPTYUNDOBUFFER);
  SendScintilla(SCI_SETUNDOCOLLECTION, 1L);
  WatchForChanges();
}

void PlainEditor::ApplyPalette() {
  const QPalette& colours = palette();
  // Style 0 is all the text (there is no colouring); the default style is the ground beyond it.
  for (const int style : {0, int(STYLE_DEFAULT)}) {
    SendScintilla(SCI_STYLESETFORE, static_cast<unsigned long>(style),
                  colours.color(QPalette::Text));
    SendScintilla(SCI_STYLESETBACK, static_cast<unsigned long>(style),
                  colours.color(QPalette::Base));
  }
  SendScintilla(SCI_SETCARETFORE, colours.color(QPalette::Text));
  setSelectionForegroundColor(colours.color(QPalette::HighlightedText));
  setSelectionBackgroundColor(colours.color(QPalette::Highlight));
}

void PlainEditor::changeEvent(QEvent* event) {
  QsciScintilla::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) ApplyPalette();
}

bool PlainEditor::focusNextPrevChild(bool next) {
  // QScintilla keeps Tab for itself; here it moves on like in any text box of a dialog.
  return QWidget::focusNextPrevChild(next);
}

void PlainEditor::selectAll(bool select) {
  if (!select || !RunSelectionCommandQuietly(*this, QsciCommand::SelectAll)) {
    QsciScintilla::selectAll(select);
  }
}

QMimeData* PlainEditor::toMimeData(const QByteArray& text, bool rectangular) const {
  if (rectangular) return QsciScintilla::toMimeData(text, rectangular);
  return new CopiedText(text);
}

void PlainEditor::keyPressEvent(QKeyEvent* event) {
  // Alt with a character key belongs to the window (an accelerator), as in a text box of the
  // system; QScintilla would type the character. Ctrl+Alt stays typing: on Windows keyboards it
  // is AltGr, which types characters such as "@" and the euro sign.
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  if ((modifiers & Qt::AltModifier) && !(modifiers & Qt::ControlModifier) &&
      !event->text().isEmpty() && event->text().at(0).isPrint()) {
    event->ignore();
    return;
  }
  // Selecting, with the selection taken as the primary selection only when asked for.
  const int key = event->key() | int(modifiers & (Qt::ShiftModifier | Qt::ControlModifier |
                                                  Qt::AltModifier | Qt::MetaModifier));
  if (const QsciCommand* command = standardCommands()->boundTo(key)) {
    if (RunSelectionCommandQuietly(*this, command->command())) {
      event->accept();
      return;
    }
  }
  QsciScintilla::keyPressEvent(event);
}

QVariant PlainEditor::inputMethodQuery(Qt::InputMethodQuery query) const {
  switch (query) {
    case Qt::ImSurroundingText:
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition:
    case Qt::ImTextBeforeCursor:
    case Qt::ImTextAfterCursor:
      break;
    default:
      // QScintilla's own answers for these look at the caret alone.
      return QsciScintilla::inputMethodQuery(query);
  }
  // QScintilla would hand over the whole paragraph, which in a script without empty lines is
  // the whole text. Here: the caret's line, at most kInputContext bytes either side of the
  // caret, cut at character boundaries (the widget holds UTF-8).
  const long caret = SendScintilla(SCI_GETCURRENTPOS);
  const long line = SendScintilla(SCI_LINEFROMPOSITION, caret);
  long from = std::max<long>(SendScintilla(SCI_POSITIONFROMLINE, line), caret - kInputContext);
  long to = std::min<long>(SendScintilla(SCI_GETLINEENDPOSITION, line), caret + kInputContext);
  while (from < caret && IsContinuationByte(char(SendScintilla(SCI_GETCHARAT, from)))) ++from;
  while (to > caret && IsContinuationByte(char(SendScintilla(SCI_GETCHARAT, to)))) --to;
  std::string bytes(static_cast<std::size_t>(to - from) + 1, '\0');
  SendScintilla(SCI_GETTEXTRANGE, from, to, bytes.data());
  bytes.resize(static_cast<std::size_t>(to - from));
  const auto text = [&](long begin, long end) {
    return QString::fromUtf8(bytes.data() + (begin - from), end - begin);
  };
  const long anchor = std::clamp<long>(SendScintilla(SCI_GETANCHOR), from, to);
  switch (query) {
    case Qt::ImCursorPosition:
      return int(text(from, caret).size());
    case Qt::ImAnchorPosition:
      return int(text(from, anchor).size());
    case Qt::ImTextBeforeCursor:
      return text(from, caret);
    case Qt::ImTextAfterCursor:
      return text(caret, to);
    default:
      return text(from, to);
  }
}

}  // namespace vindrel
