#pragma once

#include <string>
#include <string_view>

#include "core/texts/EditorLines.h"
#include "gui/vcl/Control.h"

namespace vindrel {

class THeldText;

// A multi-line plain text editor holding bytes. Operations use it through its lines
// (IEditorLines); while an operation runs they read the widget's text in place where the widget
// holds the bytes as they are (a copy of it otherwise) and change a copy taken once, and the
// widget receives the result in one piece at Synchronize (a backend may take a long run of
// appended lines in pieces as they come, see THeldText). The bytes pass unchanged; each backend
// decides how they are shown and how typed text is stored.
// Enter inserts CR LF; Tab moves the focus; a vertical scroll bar always; no wrapping.
class TMemo : public TControl, public IEditorLines {
 public:
  TMemo(TWinControl* parent, std::string name);
  ~TMemo() override;

  IEditorLines& Lines() { return *this; }
  const IEditorLines& Lines() const { return *this; }

  int LineCount() const override;
  std::string LineAt(int i) const override;
  void LineAt(int i, std::string& line) const override;
  void AppendLine(std::string_view s) override;
  void ClearLines() override;
  void AppendWholeLines(std::string_view text) override;
  bool LinesStayAsRead() const override { return true; }
  void ExpectAppends(std::size_t bytes) override;
  void ForEachCrLfPiece(const std::function<void(std::string_view)>& piece) const override;

  // The whole text, bytes as stored.
  std::string Text() const;
  void SetText(std::string_view text);

  // The window's font on the control itself (height < 0: pixels).
  void SetFont(const std::string& name, int height);

  void Synchronize() override;

 private:
  // The backend's lines of the widget, set by its constructor; lives in the control's Impl.
  THeldText* text_ = nullptr;
};

}  // namespace vindrel
