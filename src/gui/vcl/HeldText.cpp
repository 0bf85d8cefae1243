#include "gui/vcl/HeldText.h"

namespace vindrel {

TTextLines& THeldText::Held() {
  if (!held_) {
    lines_.SetText(ReadWidgetBytes());
    held_ = true;
  }
  return lines_;
}

TTextLines& THeldText::ForChange() {
  TTextLines& lines = Held();
  if (!pending_) {
    pending_ = true;
    ChangeStartsPending();
  }
  return lines;
}

TTextLines& THeldText::ForReplacement() {
  if (!held_) {
    lines_.ClearLines();
    held_ = true;
  }
  return ForChange();
}

void THeldText::Release() {
  if (pending_) {
    pending_ = false;
    writing_ = true;
    WriteWidgetBytes(lines_.Text());
    writing_ = false;
  }
  if (held_) {
    // The copy goes, buffer and all: assigning an empty text would keep the buffer.
    TTextLines released = std::move(lines_);
    lines_ = TTextLines();
    held_ = false;
  }
}

void THeldText::WidgetChanged() {
  if (!writing_) held_ = false;
}

}  // namespace vindrel
