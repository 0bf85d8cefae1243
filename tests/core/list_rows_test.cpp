// ReadListFile hands a list on to any receiver: the field count, the line count once every line
// has been checked, then each line's fields as its row, with the file closed in between.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/LineFile.h"
#include "core/lists/GaugeModel.h"
#include "core/lists/ListLoader.h"
#include "support/TempDir.h"

namespace vindrel {
namespace {

// Notes every call as text: "columns 2", "rows 3", "row 1: a|b".
class RecordingRows : public IListRows {
 public:
  void Columns(int count) override { calls.push_back("columns " + std::to_string(count)); }
  void Rows(int count) override {
    calls.push_back("rows " + std::to_string(count));
    if (on_rows) on_rows();
  }
  void Row(int row, std::span<const std::string_view> fields) override {
    std::string call = "row " + std::to_string(row) + ":";
    for (std::size_t k = 0; k < fields.size(); ++k) {
      call.append(k == 0 ? " " : "|").append(fields[k]);
    }
    calls.push_back(call);
  }
  std::vector<std::string> calls;
  std::function<void()> on_rows;
};

struct RowsCase {
  const char* name;
  std::string list;
  std::vector<std::string> calls;
  bool refused;
};

void PrintTo(const RowsCase& c, std::ostream* os) {
  *os << c.name;
}

const RowsCase kCases[] = {
    {"ThreeLines",
     "a;b\r\n;\r\nc;d",
     {"columns 2", "rows 3", "row 1: a|b", "row 2: |", "row 3: c|d"},
     false},
    {"EmptyFile", "", {"columns 1", "rows 0"}, false},
    {"SecondLineOneFieldShort", "a;b\r\nc\r\n", {"columns 2"}, true},
    {"FirstLineOfAHundredFields", std::string(99, ';'), {}, true},
};

class ListRows : public ::testing::TestWithParam<RowsCase> {};

TEST_P(ListRows, AreHandedOnInOrder) {
  const RowsCase& c = GetParam();
  test::TempDir dir;
  RecordingRows rows;
  TGaugeModel gauge;
  bool refused = false;
  try {
    ReadListFile(dir.Write("l.skv", c.list), rows, gauge);
  } catch (const EListRefused&) {
    refused = true;
  }
  EXPECT_EQ(rows.calls, c.calls);
  EXPECT_EQ(refused, c.refused);
}

INSTANTIATE_TEST_SUITE_P(Cases, ListRows, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Between the counting and the last pass the file is closed: a receiver may even replace it, and
// the last pass then reads what it holds, also beyond the lines counted.
TEST(ListRowsFile, IsClosedWhileRowsRuns) {
  test::TempDir dir;
  const std::string list = dir.Write("l.skv", "a;b\r\n");
  RecordingRows rows;
  rows.on_rows = [&] {
    TLineFile file;
    file.CreateForWriting(list);
    file.WriteNextLine("x;y;z");
    file.WriteNextLine("w");
    file.FlushAndClose();
  };
  TGaugeModel gauge;
  ReadListFile(list, rows, gauge);
  EXPECT_EQ(rows.calls,
            (std::vector<std::string>{"columns 2", "rows 1", "row 1: x|y|z", "row 2: w"}));
  EXPECT_EQ(gauge.MaxValue(), 1);
  EXPECT_EQ(gauge.Progress(), 1);
}

}  // namespace
}  // namespace vindrel
