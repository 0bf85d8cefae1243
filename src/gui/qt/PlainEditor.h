#pragma once

#include <Qsci/qsciscintilla.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "gui/qt/TextEncoding.h"
#include "gui/vcl/ScintillaText.h"

namespace vindrel {

// QScintilla set up as a plain text box: no margins, no folding or colouring, no wrapping, a
// vertical scroll bar always and none sideways, Enter inserts CR LF, Tab moves the focus,
// Alt with a character key types nothing.
// Holds bytes: Bytes/SetBytes move the whole text in one piece; BeginBytes, AppendBytes and
// EndBytes hand a long text over in pieces, and BytesInPlace reads it without a copy. The text
// shows as TextEncoding.h's rule says, decided for the whole text: as UTF-8 where it is valid
// UTF-8, else as Windows-1252 (the widget holds it converted, and Bytes converts back, so every
// byte returns unchanged). What the user types, pastes, drops or composes goes into the text in
// the encoding shown; a character that encoding lacks is refused: nothing of that input is
// entered, and the refusal handler is told which character it was.
// Set up for texts of millions of lines: the text is held once, without style bytes, and no
// step of a keystroke looks at more than the lines on the screen and the line of the caret.
class PlainEditor : public QsciScintilla {
 public:
  explicit PlainEditor(QWidget* parent);
  ~PlainEditor() override;

  std::string Bytes() const;
  void SetBytes(std::string_view bytes);  // no NUL inside; leaves no undo step
  bool ShowsWindows1252() const { return windows1252_; }
  TShownEncoding ShownEncoding() const {
    return windows1252_ ? TShownEncoding::kWindows1252 : TShownEncoding::kUtf8;
  }
  // The bytes in place where the widget holds them as they are (UTF-8 shown as such); none
  // where it holds them converted. Valid until the text changes.
  std::optional<std::string_view> BytesInPlace() const;
  // The line breaks in the text (CR LF, a lone CR, a lone LF), as the widget has counted them.
  std::size_t LineBreaks() const { return text_.LineBreaks(); }
  // SetBytes in pieces, each ending in a line break: BeginBytes with the bytes expected in all
  // and the first piece, AppendBytes with each piece in order, the first included, EndBytes
  // after the last. The text shows as UTF-8 while every piece so far is UTF-8, and all of it as
  // Windows-1252 from the first piece that is not.
  void BeginBytes(std::size_t expected_bytes, std::string_view first_piece);
  void AppendBytes(std::string_view piece);
  void EndBytes();

  // Called when the text changes after Bytes or SetBytes: by the user, an undo or a redo. The
  // text's first change after Bytes or SetBytes calls it; later ones until then need not.
  void SetChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }
  // Called when input is refused, with the character the shown encoding lacks.
  void SetRefusalHandler(std::function<void(char32_t character, TShownEncoding encoding)> handler) {
    refused_ = std::move(handler);
  }

  // What an input method may see of the text: the caret's line around the caret.
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

  // Text, ground, caret and selection in the widget's palette colours, as every other control
  // has them; again whenever the palette changes. Call it after a change of the styles' fonts.
  void ApplyPalette();

  // Whether the text may take input from any source (keys, paste, drop, assistive technology):
  // true if the shown encoding has every character of it, else the refusal handler is told of
  // the first one it lacks.
  bool Accepts(QStringView input) const;

  // Selects all without copying the text anywhere (see EditorSelection.h).
  void selectAll(bool select = true) override;

 protected:
  void changeEvent(QEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  // A paste or a drop of text the shown encoding cannot hold is refused whole, before it
  // touches the text (a selection it would replace stays), and the refusal handler is told.
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void dropEvent(QDropEvent* event) override;
  // What Copy and Cut put on the clipboard: the bytes, turned into text only when asked for.
  QMimeData* toMimeData(const QByteArray& text, bool rectangular) const override;

 private:
  // The text a paste or drop of source would insert.
  QString InsertedText(const QMimeData* source) const;
  // From here on, a change of the text calls the change handler.
  void WatchForChanges() const;

  TScintillaText text_;
  void* qscintilla_document_ = nullptr;  // the document QScintilla made, kept alive
  bool windows1252_ = false;
  std::function<void()> changed_;
  std::function<void(char32_t, TShownEncoding)> refused_;
};

}  // namespace vindrel
