#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/texts/EditorLines.h"

namespace vindrel {

// The editor line model over a plain byte string: what an editor holds while an operation runs.
// CR LF, a lone CR and a lone LF each end a line; the text never holds a NUL. Appends are
// amortised O(1); line starts are indexed lazily as the text grows, so LineCount and LineAt
// after a run of appends cost only the bytes appended since the last look.
//
// The text may instead be a view of bytes held elsewhere (an editor widget's own buffer), read in
// place: the first change copies it in. A view is read without an index where that is enough:
// LineCount counts its breaks, and lines read one after another in order are found one by one;
// only a line read out of order indexes the whole view.
class TTextLines : public IEditorLines {
 public:
  TTextLines() = default;
  explicit TTextLines(std::string text);

  int LineCount() const override;
  std::string LineAt(int i) const override;
  void LineAt(int i, std::string& line) const override;
  void AppendLine(std::string_view s) override;
  void ClearLines() override;
  void AppendWholeLines(std::string_view text) override;
  bool LinesStayAsRead() const override { return true; }
  // Makes room for exactly bytes more at once; where that much memory is not to be had, the
  // text grows step by step as without the hint.
  void ExpectAppends(std::size_t bytes) override;
  // Runs of lines whose breaks are CR LF go as they stand, read in place: a text whose every
  // break is a CR LF is one piece (with a CR LF of its own after a last line without a break).
  void ForEachCrLfPiece(const std::function<void(std::string_view)>& piece) const override;

  // The line breaks in text: CR LF, a lone CR and a lone LF each count once. Reads the text in
  // one pass and keeps no index: for an editor that makes room for the lines of a text first.
  static std::size_t CountBreaks(std::string_view text);

  // True when s holds no CR, LF or NUL: appended to a text that is empty or ends in an LF, s
  // then makes exactly one line, s itself, and the text again ends in an LF.
  static bool IsWholeLine(std::string_view s);

  // Line i as LineAt gives it, without a copy; valid until the text changes.
  std::string_view LineView(int i) const;
  // Calls fn(line) for every line in order, each as LineView gives it.
  template <class Fn>
  void ForEachLine(Fn&& fn) const;

  std::string_view Text() const { return viewing_ ? view_ : std::string_view(text_); }
  // Replaces the whole text (what a user's typing would leave); cut before a first NUL, which
  // an editor cannot hold.
  void SetText(std::string text);
  // The same with a view of text, read in place: text must stay as it is until the view is
  // replaced, changed (which copies it in first) or cleared. breaks: the number of line breaks
  // in text where its holder knows it (an editor widget counts them as it takes a text), so that
  // LineCount need not count them.
  void SetView(std::string_view text, std::optional<std::size_t> breaks = std::nullopt);
  // The text is still a view, unchanged.
  bool IsView() const { return viewing_; }
  // Leaves no lines but keeps the buffer, for a text that grows again.
  void ClearKeepingRoom();
  // Gives the text away, buffer and all, leaving no lines.
  std::string TakeText();

 private:
  // Forgets what was indexed or counted of the text.
  void ForgetLines();
  // A viewed text copied into text_, to be changed.
  void Own();
  // Brings starts_ up to the end of the text.
  void Index() const;
  // The line from begin up to the break that ends at stop (a start in starts_), without it.
  std::string_view LineEndingAt(std::size_t begin, std::size_t stop) const;
  // Makes room for needed bytes, growing geometrically.
  void Reserve(std::size_t needed);
  // Moves the text into a buffer of room bytes (at least its size).
  void Regrow(std::size_t room);

  std::string text_;
  std::string_view view_;  // the text while viewing_
  bool viewing_ = false;
  // starts_[k] is the offset just past the k-th line break; the line break of line k thus ends
  // at starts_[k]. A CR at the very end of the text is indexed as a break on its own and widened
  // to CR LF when an LF is appended right after it.
  mutable std::vector<std::size_t> starts_;
  mutable std::size_t indexed_ = 0;  // bytes of the text already scanned for breaks
  // A view read without an index: its line count once counted, and where the line after the
  // last one read in order begins.
  static constexpr std::size_t kNotCounted = ~std::size_t{0};
  mutable std::size_t counted_lines_ = kNotCounted;
  mutable std::size_t next_line_ = 0;
  mutable std::size_t next_begin_ = 0;
};

template <class Fn>
void TTextLines::ForEachLine(Fn&& fn) const {
  Index();
  std::size_t begin = 0;
  for (const std::size_t stop : starts_) {
    fn(LineEndingAt(begin, stop));
    begin = stop;
  }
  if (begin < Text().size()) fn(Text().substr(begin));
}

}  // namespace vindrel
