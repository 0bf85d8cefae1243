/*
 * Assign stores a line and Parse cuts it into parts, which ExpandInto turns into text and
 * ExpandedSize only measures. Parts refer to line_ by offset, so both must change together. A bad
 * column text is recorded while parsing and raises its error only on expansion.
 */
#include "core/texts/TemplateLine.h"

#include <algorithm>
#include <cstring>

#include "core/base/Errors.h"
#include "core/lists/ListTable.h"
#include "core/texts/ColumnText.h"

namespace vindrel {

void TTemplateLine::Assign(std::string_view line) {
  if (parsed_ && line == line_) return;
  line_.assign(line);
  Parse();
}

void TTemplateLine::Parse() {
  parts_.clear();
  const std::size_t len = line_.size();
  const char* data = line_.data();
  std::size_t p = 0;
  while (p < len) {
    if (data[p] != '[') {
      const void* open = std::memchr(data + p, '[', len - p);
      const std::size_t end =
          open ? static_cast<std::size_t>(static_cast<const char*>(open) - data) : len;
      parts_.push_back({Kind::kLiteral, 0, p, end - p});
      p = end;
      continue;
    }
    const std::size_t text_offset = p + 1;
    // A "[" that ends the line leaves an empty column text; the limit keeps the view inside line_.
    const std::size_t text_length = std::min<std::size_t>(2, len - text_offset);
    const auto column = ConvertColumnText(std::string_view(data + text_offset, text_length));
    if (column) {
      parts_.push_back({Kind::kCell, *column, text_offset, text_length});
    } else {
      parts_.push_back({Kind::kBadColumn, 0, text_offset, text_length});
    }
    // In "[5]ab" the column text is "5]" and "a" is skipped, so the next literal is "b". p may
    // pass len, which just ends the loop.
    p += 4;  // the "[", the column text and one more character, whether or not they exist
  }
  parsed_ = true;
}

void TTemplateLine::ExpandInto(const TListTable& table, int row, std::string& out) const {
  ExpandInto([&table, row](int col) { return table.GetCell(col, row); }, out);
}

std::optional<std::size_t> TTemplateLine::ExpandedSize(const TListTable& table,
                                                       int row) const noexcept {
  std::size_t size = 0;
  for (const Part& part : parts_) {
    switch (part.kind) {
      case Kind::kLiteral:
        size += part.length;
        break;
      case Kind::kCell:
        // Tested before GetCell, because an exception leaving this noexcept method would end the
        // program.
        if (!TListTable::IsReadableColumn(part.column, table.IsRowOpened(row))) {
          return std::nullopt;  // EListError
        }
        size += table.GetCell(part.column, row).size();
        break;
      case Kind::kBadColumn:
        // One bad column voids the whole size, whatever was summed before it.
        return std::nullopt;  // EConvertError
    }
  }
  return size;
}

void TTemplateLine::ThrowBadColumn(const Part& part) const {
  throw EConvertError::InvalidInteger(std::string_view(line_).substr(part.offset, part.length));
}

}  // namespace vindrel
