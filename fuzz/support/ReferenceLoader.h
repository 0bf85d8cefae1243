#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "support/ReferenceLines.h"
#include "support/ReferenceTable.h"

namespace vindrel::fuzz {

// The list file loader's rules over the plain table, gauge and splitter. stop_before_pass ends
// the load where a failing file step of that pass would end it (4: no failure), and
// stored_in_pass3 limits the rows the last pass stores. Gives false when the load is refused.
struct TReferenceLoad {
  static std::string Label(int col) { return (col < 10 ? "0" : "") + std::to_string(col); }

  static std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields(1);
    for (char c : line) {
      if (c == ';') {
        fields.emplace_back();
      } else {
        fields.back() += c;
      }
    }
    return fields;
  }

  static bool Run(const std::string& bytes, TReferenceTable& table, TReferenceGauge& gauge,
                  int stop_before_pass = 4, int stored_in_pass3 = -1) {
    if (stop_before_pass <= 1) return false;
    const std::vector<std::string> lines = SplitFileLines(bytes);
    const std::size_t fields = Fields(lines.empty() ? std::string() : lines[0]).size();
    if (fields > 99) return false;
    table.SetColCount(static_cast<int>(fields));
    for (std::size_t col = 0; col < fields; ++col) table.Set(col, 0, Label(col));
    if (stop_before_pass <= 2) return false;

    const bool mismatch = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return Fields(line).size() != fields;
    });
    if (mismatch) return false;
    const int n = static_cast<int>(lines.size());
    table.SetRowCount(n + 1);
    gauge.SetMax(n);
    gauge.SetProgress(0);
    if (stop_before_pass <= 3) {
      if (stored_in_pass3 < 0) return false;
    } else {
      stored_in_pass3 = n;
    }
    for (int row = 1; row <= stored_in_pass3; ++row) {
      const std::vector<std::string> cut = Fields(lines[row - 1]);
      for (std::size_t col = 0; col < cut.size(); ++col) table.Set(col, row, cut[col]);
      gauge.SetProgress(row);
    }
    return stop_before_pass > 3;
  }
};

}  // namespace vindrel::fuzz
