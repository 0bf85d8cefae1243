/*
 * Writes lines to a file as they are appended, instead of keeping the whole text. A line goes into
 * block_ once nothing appended later can change it, and full blocks are handed to writer_; text
 * that is still open waits in held_. Failures do not stop the appends but surface in ThrowFailure
 * or Finish. Finish must come last, as it writes what is still held and closes the file.
 */
#include "core/texts/StreamedSave.h"

#include <stdexcept>

namespace vindrel {

namespace {

constexpr std::string_view kLineBreak = "\r\n";

}  // namespace

TStreamedSave::TStreamedSave(const std::string& name, std::size_t block_size, IFileSystem& fs)
    : file_(&fs, kFileBlockSize), block_size_(block_size) {
  try {
    file_.CreateForWriting(name);
  } catch (...) {
    failure_ = std::current_exception();
  }
}

void TStreamedSave::Put(std::string_view text, std::string_view then) {
  // Set even when a failure drops the text, so ClearLines refuses from here on either way.
  written_ = true;
  if (failure_) return;
  if (block_.empty()) block_ = writer_.EmptyBlock();
  block_.append(text);
  block_.append(then);
  if (block_.size() >= kFileBlockSize) HandBlock();
}

void TStreamedSave::HandBlock() {
  writer_.Hand(std::move(block_));
  // A moved-from string may hold anything. Put fetches a new block only when this one is empty.
  block_.clear();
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
    Put(s, kLineBreak);
    return;
  }
  held_.AppendLine(s);
  WriteFullBlock();
}

void TStreamedSave::AppendWholeLines(std::string_view text) {
  if (text.empty()) return;  // no lines: nothing is written, and ClearLines may still empty it
  if (HeldTextIsSettled()) {
    WriteHeldLines();
    Put(text);
    return;
  }
  held_.AppendWholeLines(text);
  WriteFullBlock();
}

void TStreamedSave::TakeWholeLines(std::string& text) {
  // Only a large text is worth handing over as a block of its own; a smaller one is copied into
  // block_ with its neighbours.
  if (text.size() < kFileBlockSize / 2 || failure_ || !HeldTextIsSettled()) {
    IEditorLines::TakeWholeLines(text);
    return;
  }
  WriteHeldLines();
  // The block holds earlier lines, which must reach the file before this text.
  if (!block_.empty()) HandBlock();
  std::string taken = writer_.EmptyBlock();
  taken.swap(text);
  writer_.Hand(std::move(taken));
  written_ = true;
}

bool TStreamedSave::HeldTextIsSettled() const {
  const std::string_view text = held_.Text();
  // A CR at the end does not count as settled, since an LF appended next would join it into one
  // break.
  return text.empty() || text.back() == '\n';
}

void TStreamedSave::WriteFullBlock() {
  const std::string_view text = held_.Text();
  if (text.size() < block_size_) return;
  if (text.back() == '\n') {
    WriteHeldLines();
    return;
  }
  // With "a", CR LF and "bc" held, the last LF is at 2: the first 3 bytes go out as a line and
  // "bc" stays.
  const std::size_t last_lf = text.rfind('\n');
  if (last_lf != std::string_view::npos) WriteSettledLines(last_lf + 1);
}

void TStreamedSave::WriteSettledLines(std::size_t settled) {
  const std::string_view text = held_.Text();
  TTextLines lines;
  lines.SetView(text.substr(0, settled));
  lines.ForEachLine([this](std::string_view line) { Put(line, kLineBreak); });
  // Copied before TakeText, because text is a view into the buffer that call takes away.
  const std::string rest(text.substr(settled));
  std::string room = held_.TakeText();
  room.assign(rest);
  held_.SetText(std::move(room));
}

void TStreamedSave::ThrowFailure() {
  if (failure_) std::rethrow_exception(failure_);
  if (std::exception_ptr failure = writer_.Failure()) std::rethrow_exception(failure);
}

void TStreamedSave::ClearLines() {
  if (written_) throw std::logic_error("lines already saved");
  held_.ClearLines();
}

void TStreamedSave::Finish() {
  WriteHeldLines();
  if (failure_) std::rethrow_exception(failure_);
  if (!block_.empty()) HandBlock();
  if (std::exception_ptr failure = writer_.Drain()) std::rethrow_exception(failure);
  file_.FlushAndClose();
}

void TStreamedSave::WriteHeldLines() {
  if (held_.Text().empty()) return;
  held_.ForEachLine([this](std::string_view line) { Put(line, kLineBreak); });
  written_ = true;
  // Empty again, keeping the buffer for the next block.
  std::string text = held_.TakeText();
  text.clear();
  held_.SetText(std::move(text));
}

}  // namespace vindrel
