#include "batch/ScriptSink.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace vindrel {

namespace {

// Sums pred(p, i) over i in [0, size), in runs of at most 255 into a byte-wide sum, which the
// compiler turns into wide compares and adds.
template <class Pred>
std::size_t CountWhere(const char* p, std::size_t size, Pred pred) {
  std::size_t total = 0;
  while (size > 0) {
    const std::size_t run = std::min<std::size_t>(size, 255);
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < run; ++i) sum += static_cast<std::uint8_t>(pred(p, i));
    total += sum;
    p += run;
    size -= run;
  }
  return total;
}

// The number of CR LF pairs in text when every CR and every LF in it belongs to one, else -1.
long CountOnlyCrLfBreaks(const std::string& text) {
  const char* const data = text.data();
  const std::size_t size = text.size();
  const std::size_t crs =
      CountWhere(data, size, [](const char* p, std::size_t i) { return p[i] == '\r'; });
  const std::size_t lfs =
      CountWhere(data, size, [](const char* p, std::size_t i) { return p[i] == '\n'; });
  if (crs != lfs) return -1;
  if (size < 2) return crs == 0 ? 0 : -1;
  const std::size_t pairs = CountWhere(data, size - 1, [](const char* p, std::size_t i) {
    return (p[i] == '\r') & (p[i + 1] == '\n');
  });
  // As many CRs as LFs and as pairs: every one of them is in a pair.
  return pairs == crs ? static_cast<long>(pairs) : -1;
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
  if (lines_.Text().empty()) return;
  const long pairs = CountOnlyCrLfBreaks(lines_.Text());
  const bool ends_in_break = lines_.Text().back() == '\n';
  if (pairs >= 0 && ends_in_break) {
    // Every line already ends in CR LF: the text is what the save writes.
    piece_(lines_.Text());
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
  // Empty again, with room for a whole piece, so that it does not grow step by step anew: the
  // same buffer, once it has grown to a piece.
  std::string text = lines_.TakeText();
  if (text.capacity() < piece_size_) {
    text = std::string();
    text.reserve(piece_size_ + piece_size_ / 4);
  }
  text.clear();
  lines_.SetText(std::move(text));
}

}  // namespace vindrel
