#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vindrel {

class TListTable;

// One template line taken apart once: the literal runs between placeholders and, for each
// placeholder, the column its column text names or that text when it does not convert. Every
// "[" starts a placeholder of four characters: the "[", a column text of the next two characters
// (fewer where the line ends sooner) and one more character that is skipped whatever it is.
// Expanding for a row then costs a few appends, not a scan of the line.
class TTemplateLine {
 public:
  // Takes line apart; a line equal to the one already held keeps its parts.
  void Assign(std::string_view line);
  const std::string& Line() const { return line_; }

  // Replaces out with the line expanded for row of table: each placeholder in turn is converted
  // (EConvertError on a bad column text) and then read with GetCell (EListError may come).
  void ExpandInto(const TListTable& table, int row, std::string& out) const;
  // The size of what ExpandInto(table, row, ...) gives, or nothing where it would throw.
  std::optional<std::size_t> ExpandedSize(const TListTable& table, int row) const noexcept;
  // The same with cell(col) reading the cells, for a caller that holds one row itself.
  template <class CellAt>
  void ExpandInto(const CellAt& cell, std::string& out) const;

 private:
  enum class Kind { kLiteral, kCell, kBadColumn };
  struct Part {
    Kind kind;
    int column;          // kCell only
    std::size_t offset;  // kLiteral: the run; kBadColumn: the column text, both within line_
    std::size_t length;
  };

  void Parse();
  [[noreturn]] void ThrowBadColumn(const Part& part) const;

  std::string line_;
  std::vector<Part> parts_;
  bool parsed_ = false;
};

template <class CellAt>
void TTemplateLine::ExpandInto(const CellAt& cell, std::string& out) const {
  out.clear();
  for (const Part& part : parts_) {
    switch (part.kind) {
      case Kind::kLiteral:
        out.append(line_.data() + part.offset, part.length);
        break;
      case Kind::kCell:
        out.append(cell(part.column));
        break;
      case Kind::kBadColumn:
        ThrowBadColumn(part);
    }
  }
}

}  // namespace vindrel
