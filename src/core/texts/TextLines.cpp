#include "core/texts/TextLines.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>
#include <vector>

#include "core/base/threads/OrderedWork.h"
#include "core/texts/HugePages.h"

namespace vindrel {

namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';

bool IsBreakByte(char c) {
  return c == kCR || c == kLF;
}

// Where the break that comes first at or after from ends, in the size bytes of data: just past
// it (CR LF counts as one), or 0 when there is none. brk is where it begins.
std::size_t NextBreakEnd(const char* data, std::size_t size, std::size_t from, std::size_t& brk) {
  // memchr on both is faster than a byte loop over long lines. It searches windows that double,
  // so that a text without a CR (or an LF) for long is not searched to its end for every line.
  for (std::size_t window = 256; from < size; from += window, window *= 2) {
    const char* begin = data + from;
    const std::size_t left = std::min(window, size - from);
    const char* cr = static_cast<const char*>(std::memchr(begin, kCR, left));
    const std::size_t cr_left = cr ? static_cast<std::size_t>(cr - begin) : left;
    const char* lf = static_cast<const char*>(std::memchr(begin, kLF, cr_left));
    const char* found = lf ? lf : cr;
    if (found == nullptr) continue;
    brk = static_cast<std::size_t>(found - data);
    std::size_t end = brk + 1;
    if (*found == kCR && end < size && data[end] == kLF) ++end;
    return end;
  }
  return 0;
}

// The lines of a text with this many breaks: one more where a line follows the last break.
std::size_t LinesOf(std::string_view text, std::size_t breaks) {
  const bool unbroken_end = !text.empty() && !IsBreakByte(text.back());
  return breaks + (unbroken_end ? 1 : 0);
}

}  // namespace

TTextLines::TTextLines(std::string text) {
  SetText(std::move(text));
}

void TTextLines::ForgetLines() {
  starts_.clear();
  indexed_ = 0;
  counted_lines_ = kNotCounted;
  next_line_ = 0;
  next_begin_ = 0;
}

void TTextLines::SetText(std::string text) {
  text_ = std::move(text);
  const std::size_t nul = text_.find('\0');
  if (nul != std::string::npos) text_.resize(nul);
  view_ = {};
  viewing_ = false;
  ForgetLines();
}

void TTextLines::SetView(std::string_view text, std::optional<std::size_t> breaks) {
  text_ = std::string();
  const std::size_t nul = text.find('\0');
  view_ = text.substr(0, nul);
  viewing_ = true;
  ForgetLines();
  // The breaks known are those of the whole text: of no use for a text cut at a NUL.
  if (breaks && nul == std::string_view::npos) counted_lines_ = LinesOf(view_, *breaks);
}

void TTextLines::Own() {
  if (!viewing_) return;
  // What was indexed of the view holds for the copy: the same bytes.
  Regrow(view_.size());
  viewing_ = false;
  view_ = {};
  counted_lines_ = kNotCounted;
}

std::string TTextLines::TakeText() {
  Own();
  std::string text = std::move(text_);
  text_.clear();
  ForgetLines();
  return text;
}

void TTextLines::ClearKeepingRoom() {
  text_.clear();
  view_ = {};
  viewing_ = false;
  ForgetLines();
}

void TTextLines::ClearLines() {
  SetText(std::string());
}

void TTextLines::Index() const {
  const std::string_view text = Text();
  const std::size_t size = text.size();
  if (indexed_ == size) return;
  const char* data = text.data();
  std::size_t p = indexed_;
  // A CR that ended the text when it was last indexed pairs with an LF appended right after it.
  if (p > 0 && data[p - 1] == kCR && data[p] == kLF) {
    ++p;
    starts_.back() = p;
  }
  // A view is indexed whole at once: its starts get their room first.
  if (viewing_ && p == 0) starts_.reserve(CountBreaks(text));
  std::size_t brk = 0;
  while (p < size) {
    const std::size_t end = NextBreakEnd(data, size, p, brk);
    if (end == 0) break;
    p = end;
    starts_.push_back(p);
  }
  indexed_ = size;
}

void TTextLines::ForEachCrLfPiece(const std::function<void(std::string_view)>& piece) const {
  const std::string_view text = Text();
  // The text in parts, searched for lone breaks on several threads and given here in order as
  // each part's search ends: a long text goes on while the rest is still searched.
  constexpr std::size_t kPartBytes = std::size_t{4} << 20;
  struct TPart {
    std::size_t begin;
    std::size_t end;
    std::vector<std::size_t> lone_breaks;  // where a lone CR or LF stands
  };
  std::size_t next = 0;
  std::size_t from = 0;  // where the run of lines not yet given begins
  TOrderedWork::Run(
      [&]() -> std::optional<TPart> {
        if (next >= text.size()) return std::nullopt;
        const TPart part{next, std::min(next + kPartBytes, text.size()), {}};
        next = part.end;
        return part;
      },
      [text](TPart& part) {
        std::size_t at = part.begin;
        std::size_t brk = 0;
        while (const std::size_t end = NextBreakEnd(text.data(), part.end, at, brk)) {
          // A CR LF may stand across the border of two parts: its CR ends this part, or its
          // LF begins it.
          const bool cr_of_pair =
              text[brk] == kCR && end == part.end && end < text.size() && text[end] == kLF;
          const bool lf_of_pair =
              text[brk] == kLF && brk == part.begin && brk > 0 && text[brk - 1] == kCR;
          if (end - brk != 2 && !cr_of_pair && !lf_of_pair) part.lone_breaks.push_back(brk);
          at = end;
        }
        return std::move(part);
      },
      [&](const TPart& part) {
        for (const std::size_t brk : part.lone_breaks) {
          // The run ends before the lone break, and a CR LF stands in its place.
          piece(text.substr(from, brk - from));
          piece("\r\n");
          from = brk + 1;
        }
        if (from < part.end) {
          piece(text.substr(from, part.end - from));
          from = part.end;
        }
      },
      text.size() > kPartBytes ? TOrderedWork::Threads() : 0);
  if (!text.empty() && !IsBreakByte(text.back())) piece("\r\n");  // the last line had no break
}

int TTextLines::LineCount() const {
  const std::string_view text = Text();
  if (viewing_ && indexed_ < text.size()) {
    // A view does not change: its breaks counted once, with no index.
    if (counted_lines_ == kNotCounted) counted_lines_ = LinesOf(text, CountBreaks(text));
    return static_cast<int>(counted_lines_);
  }
  Index();
  const std::size_t last_start = starts_.empty() ? 0 : starts_.back();
  return static_cast<int>(starts_.size() + (last_start < text.size() ? 1 : 0));
}

std::string TTextLines::LineAt(int i) const {
  return std::string(LineView(i));
}

void TTextLines::LineAt(int i, std::string& line) const {
  line.assign(LineView(i));
}

std::string_view TTextLines::LineView(int i) const {
  if (i < 0) return {};
  const std::string_view text = Text();
  const std::size_t k = static_cast<std::size_t>(i);
  if (viewing_ && indexed_ < text.size() && k == next_line_) {
    // The line after the one read last: found from where that one ended, with no index.
    const std::size_t begin = std::min(next_begin_, text.size());
    std::size_t brk = 0;
    const std::size_t end = NextBreakEnd(text.data(), text.size(), begin, brk);
    ++next_line_;
    next_begin_ = end == 0 ? text.size() : end;
    return text.substr(begin, (end == 0 ? text.size() : brk) - begin);
  }
  Index();
  if (k < starts_.size()) return LineEndingAt(k == 0 ? 0 : starts_[k - 1], starts_[k]);
  const std::size_t begin = k == 0 ? 0 : (k - 1 < starts_.size() ? starts_[k - 1] : text.size());
  return text.substr(begin);
}

std::string_view TTextLines::LineEndingAt(std::size_t begin, std::size_t stop) const {
  // Step back over the break: CR LF, or a lone CR or LF.
  const std::string_view text = Text();
  std::size_t end = stop - 1;
  if (text[end] == kLF && end > begin && text[end - 1] == kCR) --end;
  return text.substr(begin, end - begin);
}

void TTextLines::Reserve(std::size_t needed) {
  if (needed <= text_.capacity()) return;
  Regrow(std::max({needed, 2 * text_.capacity(), std::size_t{256}}));
}

void TTextLines::ExpectAppends(std::size_t bytes) {
  Own();
  const std::size_t size = text_.size();
  if (bytes > text_.max_size() - size || size + bytes <= text_.capacity()) return;
  try {
    Regrow(size + bytes);
  } catch (const std::bad_alloc&) {
    // Only a hint: the appends still grow the text as far as memory allows.
  } catch (const std::length_error&) {
  }
}

void TTextLines::Regrow(std::size_t room) {
  // The new buffer gets its advice before the old text is copied in, so the copy already lands
  // in huge pages.
  std::string grown;
  grown.reserve(std::max(room, Text().size()));
  AdviseHugePages(grown.data(), grown.capacity());
  grown.append(Text());
  text_.swap(grown);
}

std::size_t TTextLines::CountBreaks(std::string_view text) {
  // Every CR and every LF counts, less each CR LF pair. Eight bytes at a time: a mask with the
  // high bit of each byte that equals CR (or LF); each byte of a word then adds 0 or 1 to its own
  // lane of a counter, summed up before a lane can overflow. A CR in the last byte of a word
  // pairs with an LF in the first byte of the next.
  const std::size_t n = text.size();
  const char* data = text.data();
  std::size_t breaks = 0;
  std::size_t at = 0;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
    constexpr std::uint64_t kLaneLows = 0x00FF00FF00FF00FFu;
    const auto equal_bytes = [](std::uint64_t word, std::uint64_t repeated) {
      const std::uint64_t x = word ^ repeated;
      return ~(((x & kLow7) + kLow7) | x | kLow7);
    };
    const auto sum_lanes = [](std::uint64_t lanes) {
      lanes = (lanes & kLaneLows) + ((lanes >> 8) & kLaneLows);
      return static_cast<std::size_t>((lanes * 0x0001000100010001u) >> 48);
    };
    std::uint64_t lanes = 0;
    int words_in_lanes = 0;
    std::uint64_t carried_cr = 0;  // 1 when the word before ended in a CR
    std::size_t pairs_across = 0;  // CR LF pairs with the CR ending a word
    for (; at + 8 <= n; at += 8) {
      std::uint64_t word;
      std::memcpy(&word, data + at, sizeof word);
      const std::uint64_t cr = equal_bytes(word, 0x0D0D0D0D0D0D0D0Du);
      const std::uint64_t lf = equal_bytes(word, 0x0A0A0A0A0A0A0A0Au);
      lanes += ((cr | lf) >> 7) - ((cr & (lf >> 8)) >> 7);
      pairs_across += static_cast<std::size_t>(carried_cr & (lf >> 7));
      carried_cr = cr >> 63;
      if (++words_in_lanes == 255) {
        breaks += sum_lanes(lanes);
        lanes = 0;
        words_in_lanes = 0;
      }
    }
    breaks += sum_lanes(lanes);
    breaks -= pairs_across;  // each pair's CR and LF are both counted by now
  }
  for (; at < n; ++at) {
    breaks += static_cast<std::size_t>(IsBreakByte(data[at]));
    breaks -= static_cast<std::size_t>(data[at] == kLF && at > 0 && data[at - 1] == kCR);
  }
  return breaks;
}

bool TTextLines::IsWholeLine(std::string_view s) {
  const auto is_break = [](char c) { return c == kCR || c == kLF || c == '\0'; };
  const std::size_t n = s.size();
  if (n < 8) return std::none_of(s.begin(), s.end(), is_break);
  // Eight bytes at a time, the last word overlapping the one before: a word with no byte below
  // 14 holds no CR, LF or NUL; only a word that has one (a tab, say) is looked at byte by byte.
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighs = 0x8080808080808080u;
  const auto has_break = [&is_break](const char* word_bytes) {
    std::uint64_t word;
    std::memcpy(&word, word_bytes, sizeof word);
    return ((word - kOnes * 14) & ~word & kHighs) != 0 &&
           std::any_of(word_bytes, word_bytes + 8, is_break);
  };
  for (std::size_t at = 0; at + 8 < n; at += 8) {
    if (has_break(s.data() + at)) return false;
  }
  return !has_break(s.data() + n - 8);
}

void TTextLines::AppendLine(std::string_view s) {
  Own();
  const std::size_t nul = s.find('\0');
  const bool cut = nul != std::string_view::npos;
  if (cut) s = s.substr(0, nul);
  Reserve(text_.size() + s.size() + 2);
  if (text_.empty() || IsBreakByte(text_.back())) {
    // s then CR LF; a NUL in s drops everything after it, the CR LF included.
    text_.append(s);
    if (!cut) text_.append("\r\n", 2);
  } else {
    text_.append("\r\n", 2);
    text_.append(s);
  }
}

void TTextLines::AppendWholeLines(std::string_view text) {
  Own();
  if (!text_.empty() && !IsBreakByte(text_.back())) {
    // The first line goes after a break of its own.
    IEditorLines::AppendWholeLines(text);
    return;
  }
  Reserve(text_.size() + text.size());
  text_.append(text);
}

}  // namespace vindrel
