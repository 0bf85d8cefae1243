#include "batch/ScriptSink.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace vindrel {

namespace {

// The number of CR LF pairs in text when every CR and every LF in it belongs to one, else -1.
long CountOnlyCrLfBreaks(const std::string& text) {
  const char* const data = text.data();
  const std::size_t size = text.size();
  long pairs = 0;
  for (std::size_t p = 0; p < size;) {
    const void* cr = std::memchr(data + p, '\r', size - p);
    if (cr == nullptr) break;
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(cr) - data);
    if (at + 1 >= size || data[at + 1] != '\n') return -1;
    ++pairs;
    p = at + 2;
  }
  const auto lfs = std::count(text.begin(), text.end(), '\n');
  return lfs == pairs ? pairs : -1;
}

}  // namespace

TScriptSink::TScriptSink(PieceFn piece, std::size_t piece_size)
    : piece_(std::move(piece)), piece_size_(piece_size) {}

int TScriptSink::LineCount() const {
  return handed_lines_ + lines_.LineCount();
}

std::string TScriptSink::LineAt(int i) const {
  if (i < handed_lines_) throw std::logic_error("script line already written");
  return lines_.LineAt(i - handed_lines_);
}

void TScriptSink::AppendLine(std::string_view s) {
  lines_.AppendLine(s);
  const std::string& text = lines_.Text();
  // A CR at the end may still become CR LF; an LF at the end is a complete break.
  if (text.size() >= piece_size_ && text.back() == '\n') HandOn();
}

void TScriptSink::ClearLines() {
  if (handed_any_) throw std::logic_error("script already written in part");
  lines_.ClearLines();
}

void TScriptSink::Finish() {
  HandOn();
}

void TScriptSink::HandOn() {
  const std::string& text = lines_.Text();
  if (text.empty()) return;
  const long pairs = CountOnlyCrLfBreaks(text);
  const bool ends_in_break = text.back() == '\n';
  if (pairs >= 0 && ends_in_break) {
    // Every line already ends in CR LF: the text is what the save writes.
    piece_(text);
    handed_lines_ += static_cast<int>(pairs);
  } else {
    const int count = lines_.LineCount();
    bytes_.clear();
    for (int i = 0; i < count; ++i) {
      bytes_ += lines_.LineAt(i);
      bytes_ += "\r\n";
    }
    piece_(bytes_);
    handed_lines_ += count;
  }
  handed_any_ = true;
  lines_.ClearLines();
}

}  // namespace vindrel
