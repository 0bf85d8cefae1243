#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/ReferenceLines.h"
#include "support/ReferenceTable.h"

namespace vindrel::fuzz {

// The script generator's rules, the plain way: the column texts that convert are taken from
// their table, each template line is expanded character by character, and a failure keeps what
// was appended before it.
struct TReferenceGeneration {
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  static int Hex(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // The column number a column text of at most two characters names.
  static std::optional<int> Column(const std::string& t) {
    if (t.size() == 1 && IsDigit(t[0])) return t[0] - '0';
    if (t.size() != 2) return std::nullopt;
    const char a = t[0], b = t[1];
    if (IsDigit(a) && IsDigit(b)) return (a - '0') * 10 + (b - '0');
    if ((a == ' ' || a == '+') && IsDigit(b)) return b - '0';
    if (a == '-' && IsDigit(b)) return -(b - '0');
    if ((a == '$' || a == 'x' || a == 'X') && Hex(b) >= 0) return Hex(b);
    return std::nullopt;
  }

  enum class Failure { kNone, kConvert, kList };
  Failure failure = Failure::kNone;
  std::string message;

  // Expands line for row; false when a placeholder fails (failure and message then tell why).
  bool Expand(const std::string& line, const TReferenceTable& table, int row, std::string& out) {
    out.clear();
    std::size_t p = 0;
    while (p < line.size()) {
      if (line[p] != '[') {
        out += line[p++];
        continue;
      }
      const std::string text = line.substr(p + 1, 2);
      const std::optional<int> col = Column(text);
      if (!col) {
        failure = Failure::kConvert;
        message = "'" + text + "' is not a valid integer value";
        return false;
      }
      std::string cell;
      int failing = 0;
      if (!table.Get(*col, row, cell, failing)) {
        failure = Failure::kList;
        message = "List index out of bounds (" + std::to_string(failing) + ")";
        return false;
      }
      out += cell;
      p += 4;
    }
    return true;
  }

  // The whole run over the template's lines into script, moving gauge.
  void Run(const std::vector<std::string>& lines, const TReferenceTable& table,
           TReferenceEditor& script, TReferenceGauge& gauge) {
    script.Clear();
    gauge.SetMax(table.row_count - 1);
    gauge.SetProgress(0);
    std::string out;
    for (int row = 1; row <= table.row_count - 1; ++row) {
      for (const std::string& line : lines) {
        if (!Expand(line, table, row, out)) return;
        script.Append(out);
      }
      gauge.SetProgress(row);
    }
  }
};

}  // namespace vindrel::fuzz
