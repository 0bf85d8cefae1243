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

template <class Write>
void TStreamedSave::WriteThrough(const Write& write) {
  written_ = true;
  if (failure_) return;
  try {
    write();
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
  if (TTextLines::IsWholeLine(s) && HeldTextIsSettled()) {
    // Nothing held can still change: what is held goes first, then s as the line it makes.
    WriteHeldLines();
    WriteThrough([this, s] { file_.WriteNextLine(s); });
    return;
  }
  held_.AppendLine(s);
  WriteFullBlock();
}

void TStreamedSave::AppendWholeLines(std::string_view text) {
  if (text.empty()) return;  // no lines: nothing is written, and ClearLines may still empty it
  if (HeldTextIsSettled()) {
    WriteHeldLines();
    WriteThrough([this, text] { file_.WriteLines(text); });
    return;
  }
  held_.AppendWholeLines(text);
  WriteFullBlock();
}

bool TStreamedSave::HeldTextIsSettled() const {
  const std::string_view text = held_.Text();
  return text.empty() || text.back() == '\n';
}

void TStreamedSave::WriteFullBlock() {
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

void TStreamedSave::WriteHeldLines() {
  if (held_.Text().empty()) return;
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
