// A list read as two calls in order: the check (the first line's field count and the number of
// lines, every line checked), then the lines one by one cut into fields, with the file closed
// in between.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/LineFile.h"
#include "core/lists/ListLoader.h"
#include "support/TempDir.h"

namespace vindrel {
namespace {

// The lines TListLines gives, as "a|b", to the end of the file.
std::vector<std::string> AllLines(const std::string& name) {
  std::vector<std::string> lines;
  TListLines list(name);
  while (list.Next()) {
    std::string line;
    for (std::size_t k = 0; k < list.Fields().size(); ++k) {
      line.append(k == 0 ? "" : "|").append(list.Fields()[k]);
    }
    lines.push_back(line);
  }
  list.Close();
  return lines;
}

// Appends the lines of block to lines, as "a|b".
void AppendLines(const TListBlock& block, std::vector<std::string>& lines) {
  std::vector<std::string_view> fields;
  for (int i = 0; i < block.LineCount(); ++i) {
    block.Fields(i, fields);
    std::string line;
    for (std::size_t k = 0; k < fields.size(); ++k)
      line.append(k == 0 ? "" : "|").append(fields[k]);
    lines.push_back(line);
  }
}

// The same lines read into blocks of lines_per_block lines, two blocks used in turn and cleared
// for reuse, each line's fields read from its block.
std::vector<std::string> AllLinesInBlocks(const std::string& name, int lines_per_block) {
  std::vector<std::string> lines;
  TListLines list(name);
  TListBlock blocks[2];
  for (int turn = 0;; ++turn) {
    TListBlock& block = blocks[turn % 2];
    block.Clear();
    while (block.LineCount() < lines_per_block && list.NextInto(block)) {
    }
    AppendLines(block, lines);
    if (block.LineCount() < lines_per_block) break;
  }
  list.Close();
  return lines;
}

// The same lines read with ReadInto, up to bytes and lines at a time, into two blocks in turn.
std::vector<std::string> AllLinesReadInto(const std::string& name, std::size_t bytes, int lines) {
  std::vector<std::string> all;
  TListLines list(name);
  TListBlock blocks[2];
  for (int turn = 0; list.ReadInto(blocks[turn % 2], bytes, lines); ++turn) {
    const TListBlock& block = blocks[turn % 2];
    EXPECT_LE(block.LineCount(), lines);
    AppendLines(block, all);
  }
  list.Close();
  return all;
}

// Lines of odd lengths, so that some span the blocks the list is read in.
constexpr int kLongListLines = 1100;

std::string LongLine(int i) {
  return std::string(static_cast<std::size_t>(997 + i % 5), static_cast<char>('a' + i % 26)) + ";" +
         std::to_string(i);
}

std::string LongList() {
  std::string bytes;
  for (int i = 0; i < kLongListLines; ++i) bytes += LongLine(i) + "\r\n";
  return bytes;
}

std::vector<std::string> LongListLines() {
  std::vector<std::string> lines;
  for (int i = 0; i < kLongListLines; ++i) {
    std::string line = LongLine(i);
    line[line.find(';')] = '|';
    lines.push_back(line);
  }
  return lines;
}

struct RowsCase {
  const char* name;
  std::string list;
  std::string refusal;  // the check's refusal, "@" standing for the file's name; empty: none
  TListShape shape;
  std::vector<std::string> lines;
};

void PrintTo(const RowsCase& c, std::ostream* os) {
  *os << c.name;
}

const RowsCase kCases[] = {
    {"ThreeLines", "a;b\r\n;\r\nc;d", "", {2, 3}, {"a|b", "|", "c|d"}},
    {"EmptyFile", "", "", {1, 0}, {}},
    {"EmptyFieldsAndALastLineWithoutCr", ";a;\r\n;;\r\nb;;c", "", {3, 3}, {"|a|", "||", "b||c"}},
    {"LfStaysInsideCrEndsALine", "a\nb;c\rd;\ne\r\n", "", {2, 2}, {"a\nb|c", "d|\ne"}},
    {"EmptyLines", "\r\n\r\n", "", {1, 2}, {"", ""}},
    {"LinesAcrossReadBlocks", LongList(), "", {2, kLongListLines}, LongListLines()},
    {"CrEndsAReadBlockItsLfStartsTheNext",
     std::string(TLineFile::kDefaultBlockSize - 1, 'x') + "\r\ny\r\n\n\rz\x1A" + "after\r\n",
     "",
     {1, 4},
     {std::string(TLineFile::kDefaultBlockSize - 1, 'x'), "y", "\n", "z"}},
    {"CtrlZInsideTheLines", "a\r\nb\x1A\r\nc\r\n", "", {1, 2}, {"a", "b"}},
    {"SecondLineOneFieldShort",
     "a;b\r\nc\r\n",
     "Line 2 of @ has 1 field, the first line has 2 fields",
     {},
     {}},
    {"FirstLineOfAHundredFields",
     std::string(99, ';'),
     "The first line of @ has 100 fields; a list line may have at most 99",
     {},
     {}},
};

class ListRows : public ::testing::TestWithParam<RowsCase> {};

TEST_P(ListRows, CheckThenLines) {
  const RowsCase& c = GetParam();
  test::TempDir dir;
  const std::string list = dir.Write("l.skv", c.list);
  if (!c.refusal.empty()) {
    std::string expected = c.refusal;
    expected.replace(expected.find('@'), 1, list);
    try {
      CheckListFile(list);
      ADD_FAILURE() << "not refused";
    } catch (const EListRefused& refused) {
      EXPECT_EQ(refused.Message(), expected);
    }
    return;
  }
  const TListShape shape = CheckListFile(list);
  EXPECT_EQ(shape.columns, c.shape.columns);
  EXPECT_EQ(shape.rows, c.shape.rows);
  EXPECT_EQ(AllLines(list), c.lines);
  // Read into blocks to be cut into fields there, the lines are the same.
  for (const int lines_per_block : {1, 2, 1000}) {
    SCOPED_TRACE(lines_per_block);
    EXPECT_EQ(AllLinesInBlocks(list, lines_per_block), c.lines);
  }
  // Read in runs, cut short by bytes or by lines, the lines are the same again.
  for (const auto& [bytes, lines] : {std::pair<std::size_t, int>{1, 1000},
                                     {10, 2},
                                     {3000, 1000},
                                     {1 << 20, 3},
                                     {1 << 20, 1000}}) {
    SCOPED_TRACE(std::to_string(bytes) + " bytes, " + std::to_string(lines) + " lines");
    EXPECT_EQ(AllLinesReadInto(list, bytes, lines), c.lines);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ListRows, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Between the check and the lines the file is closed: it may even be replaced, and the lines
// are then what it holds, also beyond the lines counted.
TEST(ListRowsFile, IsClosedBetweenTheCheckAndTheLines) {
  test::TempDir dir;
  const std::string list = dir.Write("l.skv", "a;b\r\n");
  const TListShape shape = CheckListFile(list);
  TLineFile file;
  file.CreateForWriting(list);
  file.WriteNextLine("x;y;z");
  file.WriteNextLine("w");
  file.FlushAndClose();
  EXPECT_EQ(shape.columns, 2);
  EXPECT_EQ(shape.rows, 1);
  EXPECT_EQ(AllLines(list), (std::vector<std::string>{"x|y|z", "w"}));
}

TEST(ListRowsFile, AMissingListIsRefusedByName) {
  test::TempDir dir;
  const std::string list = dir.File("saknas.skv");
  try {
    CheckListFile(list);
    ADD_FAILURE() << "not refused";
  } catch (const EListRefused& refused) {
    EXPECT_EQ(refused.Message(), "List file " + list + " does not exist");
  }
}

}  // namespace
}  // namespace vindrel
