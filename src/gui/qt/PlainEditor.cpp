#include "gui/qt/PlainEditor.h"

#include "gui/qt/TextEncoding.h"

namespace vindrel {

PlainEditor::PlainEditor(QWidget* parent) : QsciScintilla(parent) {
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
  // Last: QScintilla sets the policies whenever the scroll bar or wrap settings change.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

std::string PlainEditor::Bytes() const {
  const long length = SendScintilla(SCI_GETTEXTLENGTH);
  std::string bytes(static_cast<std::size_t>(length) + 1, '\0');
  SendScintilla(SCI_GETTEXT, static_cast<unsigned long>(length + 1),
                static_cast<void*>(bytes.data()));
  bytes.resize(static_cast<std::size_t>(length));
  return windows1252_ ? Utf8ToCp1252(bytes) : bytes;
}

void PlainEditor::SetBytes(const std::string& bytes) {
  SendScintilla(SCI_SETUNDOCOLLECTION, 0L);
  windows1252_ = !IsValidUtf8(bytes);
  const std::string shown = windows1252_ ? Cp1252ToUtf8(bytes) : std::string();
  SendScintilla(SCI_SETTEXT, static_cast<uintptr_t>(0), (windows1252_ ? shown : bytes).c_str());
  SendScintilla(SCI_EMPTYUNDOBUFFER);
  SendScintilla(SCI_SETUNDOCOLLECTION, 1L);
}

bool PlainEditor::focusNextPrevChild(bool next) {
  // QScintilla keeps Tab for itself; here it moves on like in any text box of a dialog.
  return QWidget::focusNextPrevChild(next);
}

}  // namespace vindrel
