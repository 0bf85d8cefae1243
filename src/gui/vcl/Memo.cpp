// The platform-free side of TMemo: its lines are the backend's held text of the widget.
#include "gui/vcl/Memo.h"

#include "gui/vcl/HeldText.h"

namespace vindrel {

TMemo::~TMemo() = default;

int TMemo::LineCount() const {
  return text_->Held().LineCount();
}

std::string TMemo::LineAt(int i) const {
  return text_->Held().LineAt(i);
}

void TMemo::LineAt(int i, std::string& line) const {
  text_->Held().LineAt(i, line);
}

void TMemo::AppendLine(std::string_view s) {
  // Goes to the held text's own AppendLine and not through ForChange, since that is where a long
  // run can leave for the widget in pieces.
  text_->AppendLine(s);
}

void TMemo::AppendWholeLines(std::string_view text) {
  text_->AppendWholeLines(text);
}

void TMemo::ClearLines() {
  // The old lines are about to be dropped, so the widget's text is not read for this.
  text_->ForReplacement().ClearLines();
}

void TMemo::ExpectAppends(std::size_t bytes) {
  text_->ExpectAppends(bytes);
}

void TMemo::ForEachCrLfPiece(const std::function<void(std::string_view)>& piece) const {
  text_->Held().ForEachCrLfPiece(piece);
}

std::string TMemo::Text() const {
  // The caller gets its own string, because the held text may be read in place in the widget and
  // end with its next change.
  return std::string(text_->Held().Text());
}

void TMemo::SetText(std::string_view text) {
  text_->ForReplacement().SetText(std::string(text));
}

void TMemo::Synchronize() {
  text_->Release();
}

}  // namespace vindrel
