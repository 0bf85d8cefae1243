#include "core/texts/TextLines.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "support/EditorLinesConformance.h"

namespace vindrel {
namespace {

using test::EditorLinesConformance;

// A TTextLines that reads bytes held beside it in place, as an editor's text is read.
class ViewedText : public TTextLines {
 public:
  explicit ViewedText(std::string_view text) : bytes_(text) { SetView(bytes_); }

 private:
  std::string bytes_;
};

INSTANTIATE_TEST_SUITE_P(
    TTextLines, EditorLinesConformance,
    ::testing::Values(
        test::EditorLinesFactory{
            "TTextLines",
            [](std::string_view text) { return std::make_unique<TTextLines>(std::string(text)); }},
        test::EditorLinesFactory{
            "AView", [](std::string_view text) { return std::make_unique<ViewedText>(text); }}),
    test::EditorLinesFactoryName);

// A view is read without an index while its lines are read in order, and with one once a line
// is read out of order: the same lines either way, also past the last one.
TEST(TTextLines, AViewReadsTheSameInAnyOrder) {
  const std::vector<std::string> texts{"",         "abc",      "a\r\nb\r\n", "a\rb\nc\r\n\r\nd",
                                       "\n\n\r\r", "x\r\ny\r", "\r\n"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(::testing::PrintToString(text));
    const TTextLines copy(text);
    const int count = copy.LineCount();
    std::vector<std::string> expected;
    for (int i = 0; i <= count; ++i) expected.emplace_back(copy.LineView(i));
    TTextLines in_order;
    in_order.SetView(text);
    EXPECT_EQ(in_order.LineCount(), count);
    for (int i = 0; i <= count; ++i) EXPECT_EQ(in_order.LineView(i), expected[i]) << i;
    TTextLines backwards;
    backwards.SetView(text);
    for (int i = count; i >= 0; --i) EXPECT_EQ(backwards.LineView(i), expected[i]) << i;
    EXPECT_EQ(backwards.LineCount(), count);
    TTextLines skipping;
    skipping.SetView(text);
    for (int i = 0; i <= count; i += 2) EXPECT_EQ(skipping.LineView(i), expected[i]) << i;
    EXPECT_TRUE(skipping.IsView());
  }
}

// A view is the bytes held elsewhere, up to a first NUL; a change copies it first and leaves
// those bytes as they are.
TEST(TTextLines, AViewIsCopiedBeforeAChange) {
  const std::string held("a\r\nb\0c", 6);
  TTextLines lines;
  lines.SetView(held);
  EXPECT_EQ(lines.Text(), "a\r\nb");
  EXPECT_EQ(lines.Text().data(), held.data());
  EXPECT_EQ(lines.LineCount(), 2);
  lines.AppendLine("x");
  EXPECT_FALSE(lines.IsView());
  EXPECT_EQ(lines.Text(), "a\r\nb\r\nx");
  EXPECT_EQ(held, std::string("a\r\nb\0c", 6));
  EXPECT_EQ(test::AllLines(lines), (test::Lines{"a", "b", "x"}));
}

// For a save, runs of lines broken by CR LF are given as they stand, read in place: where every
// break is a CR LF, the whole text at once.
TEST(TTextLines, LinesBrokenByCrLfAreSavedAsTheyStand) {
  struct Case {
    std::string text;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      {"a\r\nbc\r\n\r\n", {"a\r\nbc\r\n\r\n"}},
      {"a\r\nb", {"a\r\nb", "\r\n"}},
      {"a\r\nb\nc\r\nd\r", {"a\r\nb", "\r\n", "c\r\nd", "\r\n"}},
      {"\n\r\n", {"", "\r\n", "\r\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    TTextLines lines;
    lines.SetView(c.text);
    std::vector<std::string> pieces;
    lines.ForEachCrLfPiece([&](std::string_view piece) {
      // Every piece but the CR LF put in a break's place is read in place.
      const bool in_place = piece.data() >= c.text.data() &&
                            piece.data() + piece.size() <= c.text.data() + c.text.size();
      EXPECT_TRUE(piece.empty() || piece == "\r\n" || in_place) << ::testing::PrintToString(piece);
      pieces.emplace_back(piece);
    });
    EXPECT_EQ(pieces, c.pieces);
    EXPECT_TRUE(lines.IsView());
  }
}

// A long text, searched in parts: the pieces together are the text with a CR LF in every lone
// break's place, a CR LF across two parts stays one, and every piece is read in place. A lone CR,
// a lone LF, or a CR LF stands across each mebibyte's border.
TEST(TTextLines, ALongTextIsSavedAsItsLinesAre) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  for (const std::string_view border : {"\r|x", "x|\n", "\r|\n"}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(border)));
    std::string text;
    for (std::size_t k = 1; k <= 9; ++k) {
      while (text.size() < k * kMiB - 64) text += "line of the script\r\n";
      text.resize(k * kMiB - 1, 'y');
      text.append(border.substr(0, 1)).append(border.substr(2));
    }
    text += "last";
    std::string expected;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const bool lone_cr = text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n');
      const bool lone_lf = text[i] == '\n' && (i == 0 || text[i - 1] != '\r');
      if (lone_cr || lone_lf) {
        expected += "\r\n";
      } else {
        expected += text[i];
      }
    }
    expected += "\r\n";
    TTextLines lines;
    lines.SetView(text);
    std::string saved;
    lines.ForEachCrLfPiece([&](std::string_view piece) {
      const bool in_place =
          piece.data() >= text.data() && piece.data() + piece.size() <= text.data() + text.size();
      EXPECT_TRUE(piece.empty() || piece == "\r\n" || in_place);
      saved.append(piece);
    });
    EXPECT_TRUE(saved == expected);
  }
}

// The bytes an append leaves, which the line-level rules above see only through LineAt.
TEST(TTextLines, AppendLeavesTheseBytes) {
  using namespace std::string_literals;
  struct Case {
    std::string text;
    std::string append;
    std::string bytes;
  };
  const Case cases[] = {
      {"", "", "\r\n"},
      {"abc", "x", "abc\r\nx"},
      {"abc\r\n", "x", "abc\r\nx\r\n"},
      {"abc", "", "abc\r\n"},
      {"", "p\0q"s, "p"},
      {"", "\0q"s, ""},
      {"p", "r", "p\r\nr"},
      {"abc", "\0x"s, "abc\r\n"},
      {"a\n", "x", "a\nx\r\n"},
      {"a\r", "\nb", "a\r\nb\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text + "|" + c.append));
    TTextLines lines(c.text);
    lines.AppendLine(c.append);
    EXPECT_EQ(lines.Text(), c.bytes);
  }
}

// IsWholeLine says whether appending s to an empty text makes the one line s: checked for every
// length up to a few words, with a CR, LF or NUL at every place and with bytes near them.
TEST(TTextLines, WholeLineIsOneLineWithoutBreaks) {
  std::vector<std::string> lines;
  for (std::size_t length = 0; length <= 20; ++length) {
    const std::string plain(length, 'x');
    lines.push_back(plain);
    lines.push_back(std::string(length, '\t'));
    lines.push_back(std::string(length, '\xE5'));
    for (std::size_t at = 0; at < length; ++at) {
      for (const char c : {'\r', '\n', '\0', '\x0B', '\x0E'}) {
        std::string line = plain;
        line[at] = c;
        lines.push_back(line);
      }
    }
  }
  for (const std::string& line : lines) {
    SCOPED_TRACE(::testing::PrintToString(line));
    TTextLines text;
    text.AppendLine(line);
    const bool one_line = text.LineCount() == 1 && text.LineAt(0) == line;
    EXPECT_EQ(TTextLines::IsWholeLine(line), one_line);
  }
}

TEST(TTextLines, ClearedRunOfAppendsEndsEveryLineWithCrLf) {
  TTextLines lines("typed text");
  lines.ClearLines();
  lines.AppendLine("a");
  lines.AppendLine("");
  lines.AppendLine("b");
  EXPECT_EQ(lines.Text(), "a\r\n\r\nb\r\n");
}

TEST(TTextLines, SetTextReplacesTheTextAndItsLines) {
  TTextLines lines;
  lines.AppendLine("old");
  ASSERT_EQ(lines.LineCount(), 1);
  lines.SetText("x\r\ny\rz");
  EXPECT_EQ(test::AllLines(lines), (test::Lines{"x", "y", "z"}));
  // An editor holds no NUL: typed text is cut before one.
  lines.SetText(std::string("a\r\nb\0c", 6));
  EXPECT_EQ(lines.Text(), "a\r\nb");
  EXPECT_EQ(test::AllLines(lines), (test::Lines{"a", "b"}));
}

TEST(TTextLines, AGrowingTextKeepsEveryByte) {
  // Past several buffer growths, the large ones included.
  TTextLines lines;
  std::string expected;
  std::string line;
  int count = 0;
  while (expected.size() < 20u << 20) {
    line = std::to_string(count) + std::string(count % 300, static_cast<char>('a' + count % 26));
    lines.AppendLine(line);
    expected += line + "\r\n";
    ++count;
    if (count % 50000 == 0) {
      ASSERT_EQ(lines.LineCount(), count);
    }
  }
  EXPECT_EQ(lines.Text(), expected);
  EXPECT_EQ(lines.LineCount(), count);
  EXPECT_EQ(lines.LineAt(count - 1), line);
  EXPECT_EQ(lines.LineAt(count / 2),
            std::to_string(count / 2) +
                std::string((count / 2) % 300, static_cast<char>('a' + (count / 2) % 26)));
}

// The breaks the line index finds: one per line, less the last line where no break ends it.
std::size_t IndexedBreaks(const std::string& text) {
  const TTextLines lines(text);
  const bool open_end = !text.empty() && text.back() != '\r' && text.back() != '\n';
  return static_cast<std::size_t>(lines.LineCount()) - (open_end ? 1 : 0);
}

TEST(TTextLines, CountBreaksAgreesWithTheLineIndex) {
  // Every text of up to 10 bytes from "a", CR and LF (pairs inside eight-byte words and across
  // their ends), then long random ones with other bytes between.
  std::string text;
  for (std::size_t length = 0; length <= 10; ++length) {
    std::size_t texts = 1;
    for (std::size_t i = 0; i < length; ++i) texts *= 3;
    for (std::size_t k = 0; k < texts; ++k) {
      text.clear();
      for (std::size_t i = 0, rest = k; i < length; ++i, rest /= 3) text += "a\r\n"[rest % 3];
      ASSERT_EQ(TTextLines::CountBreaks(text), IndexedBreaks(text))
          << ::testing::PrintToString(text);
    }
  }
  std::mt19937 random(20261217);
  for (int round = 0; round < 20; ++round) {
    text.clear();
    const std::size_t length = random() % 5000;
    for (std::size_t i = 0; i < length; ++i) text += "ab\r\n\r\x8D\x0A\xFF"[random() % 8];
    ASSERT_EQ(TTextLines::CountBreaks(text), IndexedBreaks(text)) << round;
  }
}

// Lines of hundreds of bytes, broken by CR LF, a lone CR and a lone LF in turn: read in order,
// through the index and counted, they are what a split byte by byte gives.
TEST(TTextLines, LongLinesAreCutAsShortOnesAre) {
  const char* const breaks[] = {"\r\n", "\r", "\n"};
  std::string text;
  std::vector<std::string> expected;
  for (std::size_t length = 250; length < 1100; ++length) {
    expected.push_back(std::string(length, static_cast<char>('a' + length % 26)));
    text += expected.back() + breaks[length % 3];
  }
  TTextLines in_order;
  in_order.SetView(text);
  const TTextLines indexed(text);
  ASSERT_EQ(in_order.LineCount(), static_cast<int>(expected.size()));
  ASSERT_EQ(indexed.LineCount(), static_cast<int>(expected.size()));
  EXPECT_EQ(TTextLines::CountBreaks(text), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(in_order.LineView(static_cast<int>(i)), expected[i]) << i;
  }
  for (std::size_t i = expected.size(); i-- > 0;) {
    EXPECT_EQ(indexed.LineView(static_cast<int>(i)), expected[i]) << i;
  }
}

TEST(TTextLines, RoomThatCannotBeHadIsOnlyAHint) {
  // More than any string can hold: the text stays as it is and grows on.
  TTextLines lines;
  lines.AppendLine("a");
  lines.ExpectAppends(std::numeric_limits<std::size_t>::max());
  lines.AppendLine("b");
  EXPECT_EQ(lines.Text(), "a\r\nb\r\n");
}

}  // namespace
}  // namespace vindrel
