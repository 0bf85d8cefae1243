#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>

namespace vindrel::fuzz {

// The list table, the plain way: a map of the cells that hold text, the rows ever written, and
// the shown counts with their clamping and the fixed header row.
struct TReferenceTable {
  std::map<std::pair<int, int>, std::string> cells;  // (col, row) -> text, never empty
  std::set<int> opened;
  int col_count = 1;
  int row_count = 2;
  int fixed_rows = 1;

  // What a read gives: false when it fails, with the index the message names in failing_index.
  bool Get(int col, int row, std::string& text, int& failing_index) const {
    text.clear();
    if (row < 0) {
      failing_index = row;
      return false;
    }
    if (!opened.count(row)) return true;
    if (col < 0) {
      failing_index = col;
      return false;
    }
    const auto cell = cells.find({col, row});
    if (cell != cells.end()) text = cell->second;
    return true;
  }

  void Set(int col, int row, const std::string& text) {
    opened.insert(row);
    if (text.empty()) {
      cells.erase({col, row});
    } else {
      cells[{col, row}] = text;
    }
  }

  void SetColCount(int value) { col_count = value < 1 ? 1 : value; }
  void SetRowCount(int value) {
    if (value < 1) value = 1;
    if (value <= fixed_rows) fixed_rows = value - 1;
    row_count = value;
  }
};

// A gauge's numbers: MaxValue and a Progress clamped into 0 .. MaxValue.
struct TReferenceGauge {
  int max_value = 100;
  int progress = 0;
  void SetMax(int value) {
    max_value = value;
    if (progress > value) progress = value;
  }
  void SetProgress(int value) {
    progress = value < 0 ? 0 : (value > max_value ? max_value : value);
  }
};

}  // namespace vindrel::fuzz
