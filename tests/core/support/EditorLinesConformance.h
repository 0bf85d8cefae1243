#pragma once

// The rules every editor line list must keep, whatever stands behind it: one value-parameterised
// GoogleTest suite over a factory. Include this header in exactly one source file of a test
// program and instantiate it there:
//
//   using vindrel::test::EditorLinesConformance;
//   INSTANTIATE_TEST_SUITE_P(TTextLines, EditorLinesConformance,
//                            ::testing::Values(vindrel::test::EditorLinesFactory{
//                                "TTextLines", [](std::string_view text) { ... }}),
//                            vindrel::test::EditorLinesFactoryName);
//
// It needs nothing but GoogleTest and IEditorLines.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/texts/EditorLines.h"

namespace vindrel::test {

// Makes an editor whose text is exactly the given bytes, as if the user had typed them (the
// bytes hold no NUL). Each call gives a new, independent editor.
struct EditorLinesFactory {
  std::string name;
  std::function<std::unique_ptr<IEditorLines>(std::string_view text)> make;
};

inline std::string EditorLinesFactoryName(
    const ::testing::TestParamInfo<EditorLinesFactory>& info) {
  return info.param.name;
}

inline void PrintTo(const EditorLinesFactory& factory, std::ostream* os) {
  *os << factory.name;
}

// All lines of an editor, read as the program reads them: LineCount once, then LineAt each.
inline std::vector<std::string> AllLines(const IEditorLines& editor) {
  std::vector<std::string> lines;
  const int count = editor.LineCount();
  for (int i = 0; i < count; ++i) lines.push_back(editor.LineAt(i));
  return lines;
}

using Lines = std::vector<std::string>;

class EditorLinesConformance : public ::testing::TestWithParam<EditorLinesFactory> {
 protected:
  std::unique_ptr<IEditorLines> Make(std::string_view text = {}) const {
    return GetParam().make(text);
  }
};

// How a text is cut into lines: CR LF, a lone CR and a lone LF each break a line, and the empty
// piece after the last break is no line. Given for a save, the lines each have CR LF after them.
TEST_P(EditorLinesConformance, TextIsCutIntoLines) {
  struct Case {
    std::string text;
    Lines lines;
  };
  const Case cases[] = {
      {"", {}},
      {"abc", {"abc"}},
      {"abc\r\n", {"abc"}},
      {"abc\r\n\r\n", {"abc", ""}},
      {"\r\n", {""}},
      {"a\r\nb", {"a", "b"}},
      {"a\rb", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\r", {"a"}},
      {"a\n", {"a"}},
      {"a\n\r", {"a", ""}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\r\n\nb", {"a", "", "b"}},
      {"\n\n\n", {"", "", ""}},
      {std::string("\xe5\xe4\xf6\x1a\x7f\r\n\xff", 8), {"\xe5\xe4\xf6\x1a\x7f", "\xff"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    const auto editor = Make(c.text);
    EXPECT_EQ(editor->LineCount(), static_cast<int>(c.lines.size()));
    EXPECT_EQ(AllLines(*editor), c.lines);
    std::string saved, expected;
    editor->ForEachCrLfPiece([&saved](std::string_view piece) { saved += piece; });
    for (const std::string& line : c.lines) expected += line + "\r\n";
    EXPECT_EQ(saved, expected);
  }
}

// Appends on a text that ends with or without a break, with the NUL cut, and LineCount following
// the text rather than the number of appends.
TEST_P(EditorLinesConformance, AppendFollowsTheText) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> appends;
    Lines lines;
  };
  using namespace std::string_literals;
  const Case cases[] = {
      {"appends to an empty editor", "", {"a", "b"}, {"a", "b"}},
      {"an empty string on an empty editor", "", {""}, {""}},
      {"an empty line between two", "", {"a", "", "b"}, {"a", "", "b"}},
      {"after a last line with no break", "abc", {"x"}, {"abc", "x"}},
      {"after a text ending in CR LF", "abc\r\n", {"x"}, {"abc", "x"}},
      {"after a text ending in a lone LF", "abc\n", {"x"}, {"abc", "x"}},
      {"after a text ending in a lone CR", "abc\r", {"x"}, {"abc", "x"}},
      {"an empty string only breaks the last line", "abc", {""}, {"abc"}},
      {"and then the empty line does not survive", "abc", {"", "x"}, {"abc", "x"}},
      {"a NUL cuts the piece and its CR LF", "", {"p\0q"s}, {"p"}},
      {"after such a cut the next append breaks first", "", {"p\0q"s, "r"}, {"p", "r"}},
      {"a leading NUL inserts nothing", "", {"\0abc"s}, {}},
      {"a NUL after the break of a last line", "abc", {"\0x"s, "y"}, {"abc", "y"}},
      {"a string holding CR LF makes two lines", "", {"a\r\nb"}, {"a", "b"}},
      {"a string holding a lone LF makes two lines", "", {"a\nb"}, {"a", "b"}},
      {"a string ending in CR leaves an empty line", "", {"x\r"}, {"x", ""}},
      // "a" CR, then LF b CR LF: the CR and the LF that follows it are one break.
      {"an LF appended after a lone CR joins it", "a\r", {"\nb"}, {"a", "b"}},
      {"the same when the CR was left by a NUL cut", "", {"a\r\0"s, "\nb"}, {"a", "b"}},
      {"bytes pass unchanged", "", {"\xe5\x80\x1a\x7f\xff"}, {"\xe5\x80\x1a\x7f\xff"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto editor = Make(c.text);
    for (const std::string& s : c.appends) {
      editor->AppendLine(s);
      // Asking between appends must not change what later appends give.
      (void)editor->LineCount();
    }
    EXPECT_EQ(editor->LineCount(), static_cast<int>(c.lines.size()));
    EXPECT_EQ(AllLines(*editor), c.lines);
  }
}

TEST_P(EditorLinesConformance, AppendsWithoutLookingBetweenThemGiveTheSameLines) {
  const auto editor = Make("a\r");
  editor->AppendLine("\nb");
  editor->AppendLine(std::string("c\rd\0e", 5));
  editor->AppendLine("f");
  editor->AppendLine("");  // only breaks the line f
  editor->AppendLine("");  // now a line of its own
  EXPECT_EQ(AllLines(*editor), (Lines{"a", "b", "c", "d", "f", ""}));
}

// Whole lines added at once are what AppendLine of each in turn adds, wherever the text stands:
// empty, after a break of each kind, after a last line with no break, after a NUL cut that left
// no break or a lone CR; the appends after them go on from the same text.
TEST_P(EditorLinesConformance, WholeLinesAtOnceAreTheirAppendsInTurn) {
  using namespace std::string_literals;
  const struct {
    const char* what;
    std::string text;
    std::string before;  // appended first
  } starts[] = {
      {"an empty editor", "", ""},
      {"a last line with no break", "abc", ""},
      {"a text ending in CR LF", "abc\r\n", ""},
      {"a text ending in a lone CR", "abc\r", ""},
      {"a text ending in a lone LF", "abc\n", ""},
      {"a NUL cut that left no break", "", "p\0q"s},
      {"a NUL cut that left a lone CR", "abc", "x\r\0"s},
  };
  const std::vector<Lines> runs = {{},       {"x"},          {""},
                                   {"", ""}, {"a", "", "b"}, {std::string(5000, 'w'), "after"}};
  for (const auto& start : starts) {
    for (const Lines& run : runs) {
      SCOPED_TRACE(std::string(start.what) + ", then " + ::testing::PrintToString(run));
      std::string whole;
      for (const std::string& line : run) whole.append(line).append("\r\n");
      const auto at_once = Make(start.text);
      const auto in_turn = Make(start.text);
      if (!start.before.empty()) {
        at_once->AppendLine(start.before);
        in_turn->AppendLine(start.before);
      }
      at_once->AppendWholeLines(whole);
      for (const std::string& line : run) in_turn->AppendLine(line);
      EXPECT_EQ(AllLines(*at_once), AllLines(*in_turn));
      // An LF appended next joins a lone CR left at the end, and an empty string only breaks a
      // last line with no break: both show what the text ends in.
      for (const auto& editor : {at_once.get(), in_turn.get()}) {
        editor->AppendLine("\nnext");
        editor->AppendLine("");
      }
      EXPECT_EQ(AllLines(*at_once), AllLines(*in_turn));
    }
  }
}

TEST_P(EditorLinesConformance, ClearLinesEmptiesAnyText) {
  for (const char* text : {"", "abc", "a\r\nb\r\n", "\r\n\r\n", "x\r"}) {
    SCOPED_TRACE(text);
    const auto editor = Make(text);
    editor->ClearLines();
    EXPECT_EQ(editor->LineCount(), 0);
    // After a clear the text is empty: an append starts a line of its own, no break before it.
    editor->AppendLine("n");
    EXPECT_EQ(AllLines(*editor), Lines{"n"});
  }
}

TEST_P(EditorLinesConformance, LongLinesComeBackWhole) {
  for (const std::size_t length : {4095u, 4096u, 4097u, 100000u}) {
    SCOPED_TRACE(length);
    std::string line(length, 'x');
    for (std::size_t i = 0; i < length; i += 97) line[i] = static_cast<char>('a' + i % 26);
    const auto editor = Make("first");
    editor->AppendLine(line);
    editor->AppendLine("last");
    EXPECT_EQ(AllLines(*editor), (Lines{"first", line, "last"}));
  }
}

// Reading into one reused buffer, as a save does, gives each line exactly, whatever the buffer
// held before (a longer line, a shorter one, an empty one).
TEST_P(EditorLinesConformance, LinesReadIntoAReusedBufferAreWhole) {
  const auto editor = Make("a long first line\r\n\r\nmid\rx\n" + std::string(5000, 'z'));
  std::string line = "left over";
  Lines read;
  for (int i = 0, count = editor->LineCount(); i < count; ++i) {
    editor->LineAt(i, line);
    read.push_back(line);
  }
  EXPECT_EQ(read, AllLines(*editor));
}

TEST_P(EditorLinesConformance, ManyAppendsReadBackInOrder) {
  const auto editor = Make();
  Lines expected;
  for (int i = 0; i < 5000; ++i) {
    expected.push_back(i % 7 == 0 ? std::string() : "line " + std::to_string(i));
    editor->AppendLine(expected.back());
    if (i % 1000 == 0) {
      EXPECT_EQ(editor->LineCount(), i + 1);
    }
  }
  EXPECT_EQ(AllLines(*editor), expected);
}

}  // namespace vindrel::test
