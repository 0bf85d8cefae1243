/*
 * Pins down what TListTable shows to a caller, where stored cells and the column and row counts
 * are independent of each other. A write opens its row, and only in an opened row does a read at a
 * negative column throw EListError instead of giving an empty string; ReadFailure turns that
 * difference into a message to compare. Later tests cover overwrites, views into the table, far
 * coordinates, the floors on the counts and the revision, and the last one compares random writes
 * with a std::map. Each test builds its own table, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <random>
#include <string>
#include <utility>

#include "core/base/Errors.h"
#include "core/lists/ListTable.h"

namespace vindrel {
namespace {

// The message of the EListError that reading (col, row) raises, or "" when it raises none.
std::string ReadFailure(const TListTable& table, int col, int row) {
  try {
    table.GetCell(col, row);
  } catch (const EListError& error) {
    return error.Message();
  }
  return "";
}

TEST(ListTableTest, StartsWithOneColumnTwoRowsAndAFixedHeader) {
  TListTable table;
  EXPECT_EQ(table.ColCount(), 1);
  EXPECT_EQ(table.RowCount(), 2);
  EXPECT_EQ(table.FixedRows(), 1);
  EXPECT_EQ(table.GetCell(5, 1), "");
  EXPECT_EQ(table.GetCell(-1, 1), "");  // row 1 was never written
  // The header row is not opened by construction either, so even the lowest column reads as empty
  // here.
  EXPECT_EQ(table.GetCell(INT_MIN, 0), "");
}

TEST(ListTableTest, ReadFailuresFollowRowThenOpenedThenColumn) {
  TListTable table;
  table.SetCell(0, 2, "a");
  table.SetCell(1, 2, "b");
  const struct {
    int col, row;
    const char* failure;
  } cases[] = {
      {-1, 2, "List index out of bounds (-1)"},  // opened row, negative column
      {INT_MIN, 2, "List index out of bounds (-2147483648)"},
      {-1, 3, ""},                               // row not opened: empty, no failure
      {0, -1, "List index out of bounds (-1)"},  // negative row, whatever the column
      {-7, -3, "List index out of bounds (-3)"},
      {5, INT_MIN, "List index out of bounds (-2147483648)"},
      {7, 2, ""},
      {99, 2, ""},
      {INT_MAX, 2, ""},
  };
  // The row is judged before the column: {-7, -3} reports -3, not -7.
  for (const auto& c : cases) {
    EXPECT_EQ(ReadFailure(table, c.col, c.row), c.failure) << c.col << "," << c.row;
  }
  // ReadFailure gives "" for any read that does not throw, so the text itself needs its own check.
  EXPECT_EQ(table.GetCell(7, 2), "");
  EXPECT_EQ(table.GetCell(1, 2), "b");
}

TEST(ListTableTest, EmptyWriteOpensTheRowAndLeavesTheCellEmpty) {
  TListTable table;
  table.SetCell(4, 6, "");
  EXPECT_EQ(table.GetCell(4, 6), "");
  // Column -1 is the probe for an opened row; the empty text at (4, 6) would look the same in an
  // unopened one.
  EXPECT_EQ(ReadFailure(table, -1, 6), "List index out of bounds (-1)");
}

TEST(ListTableTest, NegativeColumnWriteOpensTheRow) {
  TListTable table;
  table.SetCell(-3, 1, "hidden");
  EXPECT_EQ(ReadFailure(table, -3, 1), "List index out of bounds (-3)");
  EXPECT_EQ(table.GetCell(0, 1), "");
}

TEST(ListTableTest, CellKeepsItsLastWrite) {
  TListTable table;
  table.SetCell(0, 1, "first");
  table.SetCell(1, 1, "second");
  table.SetCell(2, 1, "third");
  // The middle cell grows between two neighbours, then the first shrinks and the last is emptied,
  // so text that spills or shifts within the row would show.
  table.SetCell(1, 1, "a much longer second cell");
  EXPECT_EQ(table.GetCell(0, 1), "first");
  EXPECT_EQ(table.GetCell(1, 1), "a much longer second cell");
  EXPECT_EQ(table.GetCell(2, 1), "third");
  table.SetCell(0, 1, "1");
  table.SetCell(2, 1, "");
  EXPECT_EQ(table.GetCell(0, 1), "1");
  EXPECT_EQ(table.GetCell(1, 1), "a much longer second cell");
  EXPECT_EQ(table.GetCell(2, 1), "");
}

TEST(ListTableTest, CellsHoldAnyBytes) {
  TListTable table;
  // The length 8 is needed: without it the string would end at the leading zero byte and be empty.
  const std::string bytes("\0\r\n\x1a\x80\xff;\"", 8);
  table.SetCell(3, 0, bytes);
  EXPECT_EQ(table.GetCell(3, 0), bytes);
  const std::string long_text(100000, 'x');
  table.SetCell(0, 0, long_text);
  EXPECT_EQ(table.GetCell(0, 0), long_text);
  EXPECT_EQ(table.GetCell(3, 0), bytes);
}

TEST(ListTableTest, CellCopiedWithinItsOwnRow) {
  TListTable table;
  table.SetCell(0, 1, "abc");
  table.SetCell(1, 1, "de");
  // The argument is a view into the row being written, so SetCell must not lose that text while it
  // changes the row. Column 5 must still read "abc" after column 0 is replaced.
  table.SetCell(5, 1, table.GetCell(0, 1));
  table.SetCell(0, 1, table.GetCell(1, 1));
  EXPECT_EQ(table.GetCell(0, 1), "de");
  EXPECT_EQ(table.GetCell(1, 1), "de");
  EXPECT_EQ(table.GetCell(5, 1), "abc");
}

TEST(ListTableTest, ReadOfOneRowSurvivesWritesToOthers) {
  TListTable table;
  table.SetCell(0, 1, "kept");
  const std::string_view view = table.GetCell(0, 1);
  // Enough new rows to make growing storage move; the view taken from row 1 must stay valid
  // throughout.
  for (int row = 2; row < 200000; ++row) table.SetCell(0, row, "other");
  table.SetCell(0, -5, "negative row");
  table.SetCell(0, 2000000000, "far row");
  EXPECT_EQ(view, "kept");
}

TEST(ListTableTest, AnyRowAndColumnIsStored) {
  TListTable table;
  const std::pair<int, int> cells[] = {
      {0, 1048559},       {1048559, 0}, {0, 1048560}, {3, 2000000000},
      {INT_MAX, INT_MAX}, {70000, 5},   {65535, 5},   {65536, 5},
  };
  for (const auto& [col, row] : cells) {
    table.SetCell(col, row, std::to_string(col) + "/" + std::to_string(row));
  }
  // Reading starts only after the last write, and each text names its own cell, so two coordinates
  // that share a place would show up. Columns 70000, 65535 and 65536 meet in row 5.
  for (const auto& [col, row] : cells) {
    EXPECT_EQ(table.GetCell(col, row), std::to_string(col) + "/" + std::to_string(row));
  }
  EXPECT_EQ(table.GetCell(2, 2000000000), "");
  EXPECT_EQ(ReadFailure(table, -1, 2000000000), "List index out of bounds (-1)");
  table.SetCell(70000, 5, "");
  EXPECT_EQ(table.GetCell(70000, 5), "");
}

TEST(ListTableTest, FarRowKeepsItsCellsWhenNearRowsReachIt) {
  TListTable table;
  table.SetCell(2, 300000, "far");
  // The loop fills the rows up to and past the one written alone, which must keep column 2 while
  // gaining column 0.
  for (int row = 0; row <= 300001; ++row) table.SetCell(0, row, "r");
  EXPECT_EQ(table.GetCell(2, 300000), "far");
  EXPECT_EQ(table.GetCell(0, 300000), "r");
}

TEST(ListTableTest, ColCountFloorsAtOneAndTouchesNoCell) {
  TListTable table;
  for (int col = 0; col < 5; ++col)
    table.SetCell(col, 1, std::string("c").append(std::to_string(col)));
  table.SetColCount(5);
  EXPECT_EQ(table.ColCount(), 5);
  table.SetColCount(2);
  EXPECT_EQ(table.ColCount(), 2);
  EXPECT_EQ(table.GetCell(4, 1), "c4");
  table.SetColCount(5);
  for (int col = 0; col < 5; ++col)
    EXPECT_EQ(table.GetCell(col, 1), std::string("c").append(std::to_string(col)));
  table.SetColCount(0);
  EXPECT_EQ(table.ColCount(), 1);
  table.SetColCount(-5);
  EXPECT_EQ(table.ColCount(), 1);
}

TEST(ListTableTest, RowCountFloorsAtOneAndLowersFixedRowsForGood) {
  TListTable table;
  table.SetCell(0, 3, "kept");
  // The count 0 is taken as 1, and the one fixed row drops to 0 because it must stay below the row
  // count. Raising the count later does not bring it back.
  table.SetRowCount(0);
  EXPECT_EQ(table.RowCount(), 1);
  EXPECT_EQ(table.FixedRows(), 0);
  table.SetRowCount(10);
  EXPECT_EQ(table.RowCount(), 10);
  EXPECT_EQ(table.FixedRows(), 0);
  EXPECT_EQ(table.GetCell(0, 3), "kept");
}

TEST(ListTableTest, RowCountAboveFixedRowsKeepsThem) {
  TListTable table;
  const int counts[] = {5, 2, INT_MAX, 2};
  for (int count : counts) {
    table.SetRowCount(count);
    EXPECT_EQ(table.RowCount(), count);
    EXPECT_EQ(table.FixedRows(), 1);
  }
  table.SetRowCount(1);
  EXPECT_EQ(table.FixedRows(), 0);
  table.SetRowCount(-3);
  EXPECT_EQ(table.RowCount(), 1);
  EXPECT_EQ(table.FixedRows(), 0);
}

TEST(ListTableTest, RevisionMovesOnEveryChangeOnly) {
  TListTable table;
  auto revision = table.Revision();
  // Each call compares with the revision seen by the call before and then remembers the new one,
  // so it reports only what happened in between.
  auto changed = [&] {
    const bool moved = table.Revision() != revision;
    revision = table.Revision();
    return moved;
  };
  table.SetCell(0, 1, "a");
  EXPECT_TRUE(changed());
  table.SetCell(0, 1, "");
  EXPECT_TRUE(changed());
  table.SetColCount(3);
  EXPECT_TRUE(changed());
  table.SetColCount(3);
  EXPECT_FALSE(changed());
  table.SetRowCount(2);  // the count it has
  EXPECT_FALSE(changed());
  table.SetRowCount(7);
  EXPECT_TRUE(changed());
  // The count goes from 3 to the floor of 1, so this is a real change although -1 itself is not
  // stored.
  table.SetColCount(-1);
  EXPECT_TRUE(changed());
  table.SetColCount(0);  // taken as 1, which it is
  EXPECT_FALSE(changed());
  EXPECT_EQ(table.GetCell(0, 1), "");
  EXPECT_FALSE(changed());
}

// Random writes in any order against a plain map of the cells they should leave.
TEST(ListTableTest, RandomWritesMatchASimpleModel) {
  TListTable table;
  std::map<std::pair<int, int>, std::string> model;
  // A fixed seed makes a failing run repeatable.
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> col_of(0, 40);
  std::uniform_int_distribution<int> row_of(0, 30);
  std::uniform_int_distribution<int> length_of(0, 12);
  for (int step = 0; step < 20000; ++step) {
    // Steps 0, 97, 194 and so on write to columns 70000 to 70040, mixing far columns into the same
    // rows.
    const int col = step % 97 == 0 ? 70000 + col_of(random) : col_of(random);
    const int row = row_of(random);
    std::string text(static_cast<std::size_t>(length_of(random)), 'a' + step % 26);
    // The first character marks the column's last digit, so text from a wrong column is likely to
    // differ. An empty text has no character to replace.
    if (!text.empty()) text[0] = static_cast<char>('0' + col % 10);
    table.SetCell(col, row, text);
    model[{col, row}] = text;
  }
  for (int row = 0; row <= 30; ++row) {
    // Columns 41 to 45 are never written and must read as empty.
    for (int col = 0; col <= 45; ++col) {
      const auto it = model.find({col, row});
      EXPECT_EQ(table.GetCell(col, row), it == model.end() ? "" : it->second) << col << "," << row;
    }
  }
  // The grid above stops at column 45, so this walk over the model is what checks the far columns.
  for (const auto& [cell, text] : model) EXPECT_EQ(table.GetCell(cell.first, cell.second), text);
}

}  // namespace
}  // namespace vindrel
