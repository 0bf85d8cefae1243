#include "gui/qt/PlainEditor.h"

#include <Qsci/qscicommandset.h>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <algorithm>

#include "gui/qt/EditorAccessibility.h"
#include "gui/qt/EditorSelection.h"

namespace vindrel {

namespace {

// How much of the caret's line an input method sees on each side of the caret, in bytes.
constexpr long kInputContext = 1024;

bool IsContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

PlainEditor::PlainEditor(QWidget* parent)
    : QsciScintilla(parent),
      text_([this](unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
        return std::intptr_t{
            SendScintilla(message, static_cast<unsigned long>(wparam), static_cast<long>(lparam))};
      }) {
  // QScintilla keeps a record of the document it created: that one stays alive until the
  // destructor, beside the editor's own plain text document.
  qscintilla_document_ = SendScintillaPtrResult(SCI_GETDOCPOINTER);
  SendScintilla(SCI_ADDREFDOCUMENT, 0UL, qscintilla_document_);
  text_.SetUpPlainTextBox();
  setFolding(NoFoldStyle);
  setAutoIndent(false);
  setBraceMatching(NoBraceMatch);
  setAutoCompletionSource(AcsNone);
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
  // Copied once from the text in place: no zero-filled buffer first, and no copy of the shown
  // text on the way to Windows-1252.
  const std::string_view shown = text_.TextInPlace();
  if (windows1252_) return Utf8ToCp1252(shown);
  return std::string(shown);
}

std::optional<std::string_view> PlainEditor::BytesInPlace() const {
  if (windows1252_) return std::nullopt;
  WatchForChanges();
  return text_.TextInPlace();
}

void PlainEditor::SetBytes(std::string_view bytes) {
  BeginBytes(bytes.size(), bytes);
  AppendBytes(bytes);
  EndBytes();
}

void PlainEditor::BeginBytes(std::size_t expected_bytes, std::string_view first_piece) {
  windows1252_ = false;
  // Not painted until the last piece is in: a gauge that is painted meanwhile would otherwise
  // paint the editor with it, every time.
  setUpdatesEnabled(false);
  text_.BeginText(expected_bytes, first_piece);
}

void PlainEditor::AppendBytes(std::string_view piece) {
  // A piece ends in a line break, so no character straddles two pieces: the whole text is UTF-8
  // exactly when every piece is.
  if (!windows1252_ && !IsValidUtf8(piece)) {
    // What came before was shown as UTF-8: now as Windows-1252 too, as if the text came whole.
    windows1252_ = true;
    const std::string before = Cp1252ToUtf8(text_.TextInPlace());
    SendScintilla(SCI_CLEARALL);
    text_.AppendText(before);
  }
  if (windows1252_) {
    text_.AppendText(Cp1252ToUtf8(piece));
  } else {
    text_.AppendText(piece);
  }
}

void PlainEditor::EndBytes() {
  text_.EndText();
  setUpdatesEnabled(true);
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
  // A character typed that the shown encoding lacks: the key does nothing, and the user is told.
  if (!event->text().isEmpty() && event->text().at(0).isPrint() && !Accepts(event->text())) {
    event->accept();
    return;
  }
  QsciScintilla::keyPressEvent(event);
}

void PlainEditor::inputMethodEvent(QInputMethodEvent* event) {
  if (event->commitString().isEmpty() || Accepts(event->commitString())) {
    QsciScintilla::inputMethodEvent(event);
    return;
  }
  // The composition ends without entering anything.
  QInputMethodEvent nothing(QString(), event->attributes());
  QsciScintilla::inputMethodEvent(&nothing);
  event->accept();
}

QString PlainEditor::InsertedText(const QMimeData* source) const {
  bool rectangular = false;
  // The widget's own text is UTF-8, so is what it takes.
  return QString::fromUtf8(QsciScintilla::fromMimeData(source, rectangular));
}

bool PlainEditor::canInsertFromMimeData(const QMimeData* source) const {
  if (!QsciScintilla::canInsertFromMimeData(source)) return false;
  // UTF-8 holds whatever the clipboard gives (as UTF-8 already): no copy of it to look through.
  if (ShownEncoding() == TShownEncoding::kUtf8) return true;
  // Asked for a paste, and while a drag passes over the editor: a paste is refused here, and a
  // drop where it is let go (dropEvent), each with its reason.
  const QClipboard* clipboard = QApplication::clipboard();
  if (source == clipboard->mimeData(QClipboard::Clipboard) ||
      source == clipboard->mimeData(QClipboard::Selection)) {
    return Accepts(InsertedText(source));
  }
  return true;
}

void PlainEditor::dropEvent(QDropEvent* event) {
  if (ShownEncoding() != TShownEncoding::kUtf8 && event->mimeData() != nullptr &&
      QsciScintilla::canInsertFromMimeData(event->mimeData()) &&
      !Accepts(InsertedText(event->mimeData()))) {
    // As if the drag had left: the drop caret goes.
    QDragLeaveEvent leave;
    QsciScintilla::dragLeaveEvent(&leave);
    event->ignore();
    return;
  }
  QsciScintilla::dropEvent(event);
}

bool PlainEditor::Accepts(QStringView input) const {
  const std::optional<char32_t> lacking = FirstCharacterLacking(input, ShownEncoding());
  if (!lacking) return true;
  if (refused_) refused_(*lacking, ShownEncoding());
  return false;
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
