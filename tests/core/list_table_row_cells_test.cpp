// SetRowCells stores a whole row at once; it must leave the table exactly as SetCell for each
// column in turn would, whatever the row held before. RowCell reads such a row without a table.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Errors.h"
#include "core/lists/ListTable.h"

namespace vindrel {
namespace {

struct RowCase {
  const char* name;
  int row;
  std::vector<std::string> before;  // written cell by cell first
  std::vector<std::string> cells;   // then written as one row
};

void PrintTo(const RowCase& c, std::ostream* os) {
  *os << c.name;
}

const RowCase kCases[] = {
    {"FreshRow", 1, {}, {"a", "bb", "", "ccc"}},
    {"TrailingEmptyCells", 1, {}, {"a", "", ""}},
    {"OnlyEmptyCells", 2, {}, {"", ""}},
    {"NoCellsOpensTheRow", 3, {}, {}},
    {"NarrowerRowOverAWiderOne", 1, {"old0", "old1", "old2", "old3"}, {"n0", "n1"}},
    {"WiderRowOverANarrowerOne", 1, {"old0"}, {"n0", "", "n2"}},
    {"SameWidthLongerTexts", 1, {"a", "b"}, {"a much longer text", "and another"}},
    {"FarRow", 5000000, {"x"}, {"far", "row"}},
};

class RowCells : public ::testing::TestWithParam<RowCase> {};

TEST_P(RowCells, LeavesWhatCellByCellWritesLeave) {
  const RowCase& c = GetParam();
  TListTable expected;
  TListTable actual;
  for (TListTable* table : {&expected, &actual}) {
    for (std::size_t k = 0; k < c.before.size(); ++k) {
      table->SetCell(static_cast<int>(k), c.row, c.before[k]);
    }
    table->SetCell(1, c.row + 1, "next row");  // a neighbour that must stay untouched
  }
  for (std::size_t k = 0; k < c.cells.size(); ++k) {
    expected.SetCell(static_cast<int>(k), c.row, c.cells[k]);
  }
  const std::vector<std::string_view> views(c.cells.begin(), c.cells.end());
  actual.SetRowCells(c.row, views);

  for (int row : {c.row, c.row + 1}) {
    for (int col = 0; col < 8; ++col) {
      EXPECT_EQ(actual.GetCell(col, row), expected.GetCell(col, row)) << col << "," << row;
    }
  }
  // The row is opened either way: a negative column now fails in it.
  EXPECT_THROW(actual.GetCell(-1, c.row), EListError);
}

// A row held outside the table reads as the table would read it after SetRowCells, or as a row
// never written; a negative column fails only in the opened one.
TEST_P(RowCells, ReadInPlaceAsTheTableReadsIt) {
  const RowCase& c = GetParam();
  TListTable table;
  const std::vector<std::string_view> views(c.cells.begin(), c.cells.end());
  table.SetRowCells(c.row, views);
  for (int col = 0; col < 8; ++col) {
    EXPECT_EQ(TListTable::RowCell(views, true, col), table.GetCell(col, c.row)) << col;
    EXPECT_EQ(TListTable::RowCell(views, false, col), table.GetCell(col, c.row + 1)) << col;
  }
  EXPECT_THROW(TListTable::RowCell(views, true, -1), EListError);
  EXPECT_EQ(TListTable::RowCell(views, false, -1), table.GetCell(-1, c.row + 1));
}

INSTANTIATE_TEST_SUITE_P(Cases, RowCells, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The new cells may be views into the very row they replace.
TEST(RowCellsAliasing, CellsTakenFromTheRowItself) {
  TListTable table;
  table.SetCell(0, 1, "first");
  table.SetCell(1, 1, "second");
  const std::vector<std::string_view> swapped{table.GetCell(1, 1), table.GetCell(0, 1), "x"};
  table.SetRowCells(1, swapped);
  EXPECT_EQ(table.GetCell(0, 1), "second");
  EXPECT_EQ(table.GetCell(1, 1), "first");
  EXPECT_EQ(table.GetCell(2, 1), "x");
}

// A row wider than the packed columns spills its far columns like SetCell does.
TEST(RowCellsAliasing, RowBeyondThePackedColumns) {
  TListTable table;
  std::vector<std::string_view> cells(70000, "");
  cells[3] = "near";
  cells[69999] = "far";
  table.SetRowCells(1, cells);
  EXPECT_EQ(table.GetCell(3, 1), "near");
  EXPECT_EQ(table.GetCell(69999, 1), "far");
  EXPECT_EQ(table.GetCell(70000, 1), "");
}

}  // namespace
}  // namespace vindrel
