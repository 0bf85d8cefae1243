#include "core/texts/StreamedSave.h"

#include <stdexcept>

namespace vindrel {

TStreamedSave::TStreamedSave(const std::string& name, std::size_t block_size)
    : block_size_(block_size) {
  try {
    file_.CreateForWriting(name);
  } catch (...) {
    failure_ = std::current_exception();
  }
}

int TStreamedSave::LineCount() const {
  return held_.LineCount();
}

std::string TStreamedSave::LineAt(int i) const {
  return held_.LineAt(i);
}

void TStreamedSave::AppendLine(std::string_view s) {
  if (TTextLines::IsWholeLine(s)) {
    const std::string_view text = held_.Text();
    if (text.empty() || text.back() == '\n') {
      // Nothing held can still change: what is held goes first, then s as the line it makes.
      if (!text.empty()) WriteHeldLines();
      WriteLine(s);
      return;
    }
  }
  held_.AppendLine(s);
  const std::string_view text = held_.Text();
  if (text.size() >= block_size_ && text.back() == '\n') WriteHeldLines();
}

void TStreamedSave::ClearLines() {
  if (written_) throw std::logic_error("lines already saved");
  held_.ClearLines();
}

void TStreamedSave::Finish() {
  WriteHeldLines();
  if (failure_) std::rethrow_exception(failure_);
  file_.FlushAndClose();
}

void TStreamedSave::WriteLine(std::string_view line) {
  written_ = true;
  if (failure_) return;
  try {
    file_.WriteNextLine(line);
  } catch (...) {
    failure_ = std::current_exception();
  }
}

void TStreamedSave::WriteHeldLines() {
  if (!failure_) {
    try {
      held_.ForEachLine([this](std::string_view line) { file_.WriteNextLine(line); });
    } catch (...) {
      failure_ = std::current_exception();
    }
  }
  written_ = true;
  // Empty again, keeping the buffer for the next block.
  std::string text = held_.TakeText();
  text.clear();
  held_.SetText(std::move(text));
}

}  // namespace vindrel
