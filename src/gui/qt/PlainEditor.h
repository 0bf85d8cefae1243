#pragma once

#include <Qsci/qsciscintilla.h>

#include <string>

namespace vindrel {

// QScintilla set up as a plain text box: no margins, no folding or colouring, no wrapping, a
// vertical scroll bar always and none sideways, Enter inserts CR LF, Tab moves the focus.
// Holds bytes: Bytes/SetBytes move the whole text in one piece; SetBytes shows valid UTF-8 as
// UTF-8 and anything else in the 8-bit mode, byte for byte.
class PlainEditor : public QsciScintilla {
 public:
  explicit PlainEditor(QWidget* parent);

  std::string Bytes() const;
  void SetBytes(const std::string& bytes);  // no NUL inside; leaves no undo step

 protected:
  bool focusNextPrevChild(bool next) override;
};

}  // namespace vindrel
