#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vindrel {

// The text of one opened row, packed into a single heap block: a small header, the end offset
// of every cell from column 0 up to the last one held, then the cells' bytes back to back.
// Columns written in order 0, 1, 2 ... are appended; a rewrite of an earlier column moves the
// bytes after it. Small rows are kept at their exact size, large ones grow geometrically.
class TPackedRow {
 public:
  TPackedRow() = default;
  ~TPackedRow();
  TPackedRow(TPackedRow&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  TPackedRow& operator=(TPackedRow&& other) noexcept;
  TPackedRow(const TPackedRow&) = delete;
  TPackedRow& operator=(const TPackedRow&) = delete;

  bool IsOpened() const { return block_ != nullptr; }
  void Open();  // gives an unopened row its (empty) block

  // Number of leading columns held; cells from there on are empty.
  std::uint32_t CellCount() const;
  // Text of column col (0 <= col); empty past CellCount.
  std::string_view Cell(std::uint32_t col) const {
    if (block_ == nullptr) return {};
    const auto* h = reinterpret_cast<const Header*>(block_);
    if (col >= h->cells) return {};
    const std::uint32_t start = col == 0 ? 0 : ends()[col - 1];
    return {text() + start, ends()[col] - start};
  }
  // Opens the row and stores text in column col (0 <= col).
  void Set(std::uint32_t col, std::string_view text);
  // Replaces the whole row by cells, in one exactly sized block. Only for a row that holds no
  // more cells than given: the same as Set(k, cells[k]) for every k then.
  void Assign(std::span<const std::string_view> cells);

 private:
  struct Header {
    std::uint32_t cells;      // columns 0 .. cells - 1 have an end offset
    std::uint32_t cell_cap;   // room for end offsets
    std::uint32_t text_size;  // bytes of text in use
    std::uint32_t text_cap;   // room for text
  };
  Header* header() const { return reinterpret_cast<Header*>(block_); }
  std::uint32_t* ends() const { return reinterpret_cast<std::uint32_t*>(block_ + sizeof(Header)); }
  char* text() const {
    return block_ + sizeof(Header) + header()->cell_cap * sizeof(std::uint32_t);
  }
  void Reserve(std::uint32_t cells, std::size_t text_size);

  char* block_ = nullptr;
};

// The whole cell store: any signed 32-bit column and row. Rows 0 up to a little past the highest
// row written are held in a plain vector; negative and far-off rows in a map. Columns from 0 to
// kDenseCols - 1 live in the packed rows; columns beyond sit in a map of their own. A negative
// column only opens its row: reads with a negative column never reach the text (they fail in an
// opened row), so it is not kept.
class TRowStore {
 public:
  static constexpr int kDenseCols = 1 << 16;
  static constexpr int kDenseRowGap = 1 << 16;

  // Nullptr when the row is not opened.
  const TPackedRow* Find(int row) const {
    if (row >= 0 && static_cast<std::size_t>(row) < near_rows_.size()) {
      const TPackedRow& cells = near_rows_[static_cast<std::size_t>(row)];
      return cells.IsOpened() ? &cells : nullptr;
    }
    return FindFar(row);
  }
  std::string_view Get(int col, const TPackedRow& row_cells, int row) const {
    if (col < kDenseCols) return row_cells.Cell(static_cast<std::uint32_t>(col));
    return GetFar(col, row);
  }
  void Set(int col, int row, std::string_view text);
  // Set(k, row, cells[k]) for k = 0, 1, ... in order.
  void SetRowCells(int row, std::span<const std::string_view> cells);
  // The same with the row packed already from given cells by TPackedRow::Assign (elsewhere, on
  // another thread, say), moved in as it is. False, with nothing changed, where the row holds
  // more cells than given, so that storing it would differ from SetRowCells.
  bool TakeRowCells(int row, TPackedRow&& packed, std::size_t given);

 private:
  const TPackedRow* FindFar(int row) const;
  std::string_view GetFar(int col, int row) const;
  TPackedRow& RowForWrite(int row);

  std::vector<TPackedRow> near_rows_;
  std::unordered_map<int, TPackedRow> far_rows_;
  std::map<std::pair<int, int>, std::string> far_cols_;  // (row, col) for col >= kDenseCols
};

}  // namespace vindrel
