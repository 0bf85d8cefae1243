/*
 * Expands the template for one table row at a time. Both AppendRow forms run the same Append and
 * differ only in the cell lookup they hand it. Append keeps the parsed lines and their count, and
 * BytesFor measures further rows from these.
 */
#include "core/texts/RowExpansion.h"

#include <optional>
#include <string>

#include "core/lists/ListTable.h"
#include "core/texts/EditorLines.h"

namespace vindrel {

template <class CellAt>
void TRowExpansion::Append(const CellAt& cell) {
  if (!read_) {
    const int count = script_template_.LineCount();
    // The vector only grows: after a template gets shorter, parsed lines past count_ stay behind
    // unused.
    if (lines_.size() < static_cast<std::size_t>(count)) lines_.resize(count);
    count_ = static_cast<std::size_t>(count);
  }
  for (std::size_t j = 0; j < count_; ++j) {
    TTemplateLine& line = lines_[j];
    if (!read_) {
      script_template_.LineAt(static_cast<int>(j), template_line_);
      line.Assign(template_line_);
    }
    line.ExpandInto(cell, script_line_);
    script_.AppendLine(script_line_);
  }
  // Reached only when each line was read and appended, so an expansion that throws midway leaves
  // even a fixed template to be read again.
  read_ = fixed_;
}

void TRowExpansion::AppendRow(const TListTable& table, int row) {
  Append([&table, row](int col) { return table.GetCell(col, row); });
}

void TRowExpansion::AppendRow(std::span<const std::string_view> fields, bool opened) {
  Append([fields, opened](int col) { return TListTable::RowCell(fields, opened, col); });
}

std::size_t TRowExpansion::BytesFor(const TListTable& table, int first, int last,
                                    bool* fails) const {
  if (fails != nullptr) *fails = false;
  const auto lines = std::span<const TTemplateLine>(lines_).first(count_);
  constexpr std::size_t kBreak = 2;  // the CR LF after each line
  std::size_t bytes = 0;
  for (int row = first; row <= last; ++row) {
    for (const TTemplateLine& line : lines) {
      const std::optional<std::size_t> size = line.ExpandedSize(table, row);
      if (!size) {
        if (fails != nullptr) *fails = true;
        return bytes;
      }
      bytes += *size + kBreak;
    }
  }
  return bytes;
}

}  // namespace vindrel
