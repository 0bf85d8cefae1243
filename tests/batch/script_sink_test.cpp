// TScriptSink hands the script on in pieces; joined, they must be the bytes that saving one
// editor holding the whole script writes, wherever the pieces are cut.
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "batch/ScriptSink.h"
#include "core/texts/TextLines.h"

namespace vindrel {
namespace {

using namespace std::string_literals;

// What "Spara skript" writes for an editor that was given these lines.
std::string SavedBytes(const std::vector<std::string>& appended) {
  // The lines are counted after the editor has broken or cut them, not as appended: "a\nb" is one
  // append but two lines, saved as "a\r\nb\r\n".
  TTextLines editor;
  for (const std::string& line : appended) editor.AppendLine(line);
  std::string bytes;
  for (int i = 0; i < editor.LineCount(); ++i) bytes += editor.LineAt(i) + "\r\n";
  return bytes;
}

struct SinkCase {
  // Becomes part of the test's name, so letters, digits and underscores only.
  const char* name;
  std::vector<std::string> appended;
};

void PrintTo(const SinkCase& c, std::ostream* os) {
  *os << c.name;
}

// Texts with a NUL need the s suffix; a plain literal would end at the NUL and the case would test
// nothing.
const SinkCase kCases[] = {
    {"PlainLines", {"echo a", "echo b", "", "echo c"}},
    {"LfInsideLines", {"a\nb", "c", "\n", "d\n\ne"}},
    {"LfAtTheEnd", {"a\n", "b", "c\n"}},
    {"NulCutsALine", {"a\0b"s, "c", "d\0"s, "e"}},
    {"NulFirstDropsTheLine", {"a", "\0x"s, "b"}},
    {"NulAfterLfLeavesNoBreak", {"a\n\0x"s, "b", "c\n\0"s}},
    {"EndsWithACutLine", {"a", "b\0c"s}},
    {"OnlyEmptyLines", {"", "", ""}},
    {"Nothing", {}},
};

class Pieces : public ::testing::TestWithParam<std::tuple<SinkCase, std::size_t>> {};

TEST_P(Pieces, JoinedAreTheSavedBytesAndLineCountKeepsStep) {
  const auto& [c, piece_size] = GetParam();
  std::string joined;
  // The piece is a view, so its bytes are copied during the call.
  TScriptSink sink([&](std::string_view piece) { joined.append(piece); }, piece_size);
  TTextLines whole;
  // Clearing is allowed here because no line has been handed on yet.
  sink.ClearLines();
  for (const std::string& line : c.appended) {
    sink.AppendLine(line);
    whole.AppendLine(line);
    // Compared after each append, since the count must also cover lines the sink has already
    // handed on.
    EXPECT_EQ(sink.LineCount(), whole.LineCount()) << "after " << ::testing::PrintToString(line);
  }
  // Hands on what is still held back. No case comes near the largest piece size, 1 << 20, so there
  // the text arrives only now.
  sink.Finish();
  EXPECT_EQ(joined, SavedBytes(c.appended));
}

INSTANTIATE_TEST_SUITE_P(Cases, Pieces,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(1, 2, 5, 64, 1 << 20)),
                         [](const auto& info) {
                           // Gives names such as PlainLines_64; the size keeps the runs of one
                           // case apart.
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::to_string(std::get<1>(info.param));
                         });

TEST(SinkContract, LinesHandedOnAreGoneAndClearingIsOnlyForTheStart) {
  std::vector<std::string> pieces;
  // "first\r\n" is 7 bytes, over the piece size of 4, so it goes out whole and without Finish: the
  // size is a threshold, not a maximum.
  TScriptSink sink([&](std::string_view piece) { pieces.emplace_back(piece); }, 4);
  sink.AppendLine("first");
  sink.AppendLine("second");
  ASSERT_EQ(pieces, (std::vector<std::string>{"first\r\n", "second\r\n"}));
  EXPECT_EQ(sink.LineCount(), 2);
  EXPECT_THROW(sink.LineAt(0), std::logic_error);
  EXPECT_THROW(sink.ClearLines(), std::logic_error);
}

}  // namespace
}  // namespace vindrel
