#include "core/texts/RowExpansion.h"

#include <optional>

#include "core/lists/ListTable.h"
#include "core/texts/EditorLines.h"

namespace vindrel {

void TRowExpansion::AppendRow(const TListTable& table, int row) {
  const int count = script_template_.LineCount();
  if (lines_.size() < static_cast<std::size_t>(count)) lines_.resize(count);
  count_ = static_cast<std::size_t>(count);
  for (int j = 0; j < count; ++j) {
    TTemplateLine& line = lines_[j];
    line.Assign(script_template_.LineAt(j));
    line.ExpandInto(table, row, script_line_);
    script_.AppendLine(script_line_);
  }
}

std::size_t TRowExpansion::BytesFor(const TListTable& table, int first, int last) const {
  const auto lines = std::span<const TTemplateLine>(lines_).first(count_);
  constexpr std::size_t kBreak = 2;  // the CR LF after each line
  std::size_t bytes = 0;
  for (int row = first; row <= last; ++row) {
    for (const TTemplateLine& line : lines) {
      const std::optional<std::size_t> size = line.ExpandedSize(table, row);
      if (!size) return bytes;
      bytes += *size + kBreak;
    }
  }
  return bytes;
}

void TRowExpansion::AppendFixedRow(std::span<const std::string_view> cells, bool opened) {
  if (!fixed_) {
    const int count = script_template_.LineCount();
    lines_.resize(static_cast<std::size_t>(count));
    for (int j = 0; j < count; ++j) lines_[j].Assign(script_template_.LineAt(j));
    fixed_ = true;
  }
  const auto cell = [cells, opened](int col) { return TListTable::RowCell(cells, opened, col); };
  for (const TTemplateLine& line : lines_) {
    line.ExpandInto(cell, script_line_);
    script_.AppendLine(script_line_);
  }
}

}  // namespace vindrel
