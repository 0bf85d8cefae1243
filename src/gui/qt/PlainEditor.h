#pragma once

#include <Qsci/qsciscintilla.h>

#include <string>

namespace vindrel {

// QScintilla set up as a plain text box: no margins, no folding or colouring, no wrapping, a
// vertical scroll bar always and none sideways, Enter inserts CR LF, Tab moves the focus.
// Holds bytes: Bytes/SetBytes move the whole text in one piece. Text that is valid UTF-8 shows
// as UTF-8; any other text is taken as Windows-1252 and shown as such (the widget holds it
// converted, and Bytes converts back, so every byte returns unchanged). What the user types is
// stored in the encoding shown; a character Windows-1252 lacks is stored as '?'.
class PlainEditor : public QsciScintilla {
 public:
  explicit PlainEditor(QWidget* parent);

  std::string Bytes() const;
  void SetBytes(const std::string& bytes);  // no NUL inside; leaves no undo step
  bool ShowsWindows1252() const { return windows1252_; }

 protected:
  bool focusNextPrevChild(bool next) override;

 private:
  bool windows1252_ = false;
};

}  // namespace vindrel
