#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/texts/EditorLines.h"

namespace vindrel {

// The editor line model over a plain byte string: what an editor holds while an operation runs.
// Appends are amortised O(1); line starts are indexed as the text grows.
class TTextLines : public IEditorLines {
 public:
  TTextLines() = default;
  explicit TTextLines(std::string text);

  int LineCount() const override;
  std::string LineAt(int i) const override;
  void AppendLine(std::string_view s) override;
  void ClearLines() override;

  const std::string& Text() const { return text_; }
  void SetText(std::string text);  // replaces the whole text (what a user's typing would leave)

 private:
  std::string text_;
  // Implementation detail of the line index; free to change.
  mutable std::vector<std::size_t> starts_;
  mutable std::size_t indexed_ = 0;
};

}  // namespace vindrel
