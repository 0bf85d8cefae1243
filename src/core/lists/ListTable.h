#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/lists/RowStore.h"

namespace vindrel {

// The list table shown in the grid: text cells addressed by any 32-bit column and row, stored
// independently of the shown ColCount x RowCount area. Cells are never cleared; a cell never
// written reads empty. A row is "opened" by its first write; reads with a negative row, or a
// negative column in an opened row, throw EListError. Held lean: large lists keep their text in
// packed per-row buffers, not one heap object per cell.
class TListTable {
 public:
  TListTable() = default;
  TListTable(const TListTable&) = delete;
  TListTable& operator=(const TListTable&) = delete;

  // The view stays valid until the next SetCell on the same row.
  std::string_view GetCell(int col, int row) const {
    if (row < 0) ThrowBadIndex(row);
    const TPackedRow* cells = rows_.Find(row);
    CheckColumn(col, cells != nullptr);
    return cells != nullptr ? rows_.Get(col, *cells, row) : std::string_view();
  }
  // Whether row has had a write (a negative row never has).
  bool IsRowOpened(int row) const { return row >= 0 && rows_.Find(row) != nullptr; }
  // What GetCell(col, row) gives for a row >= 0 whose only write was SetRowCells(row, cells)
  // (opened true) or that was never written (opened false), read in place: for a caller that
  // holds one list row at a time and need not store it.
  static std::string_view RowCell(std::span<const std::string_view> cells, bool opened, int col) {
    CheckColumn(col, opened);
    return opened && static_cast<std::size_t>(col) < cells.size()
               ? cells[static_cast<std::size_t>(col)]
               : std::string_view();
  }
  // Whether reading col in a row >= 0 gives a text: a row never written gives empty text for
  // every column, an opened row fails for a negative one.
  static bool IsReadableColumn(int col, bool opened) { return col >= 0 || !opened; }
  void SetCell(int col, int row, std::string_view text);
  // The same as SetCell(k, row, cells[k]) for k = 0, 1, ... in order, done in one step: a row
  // no wider than cells is stored in a single allocation (what a list load does per line).
  void SetRowCells(int row, std::span<const std::string_view> cells);
  // SetRowCells with the row packed already (TRowStore::TakeRowCells): false, with nothing
  // changed, where that would store it otherwise.
  bool TakeRowCells(int row, TPackedRow&& packed, std::size_t given);

  int ColCount() const { return col_count_; }
  int RowCount() const { return row_count_; }
  int FixedRows() const { return fixed_rows_; }
  void SetColCount(int value);
  void SetRowCount(int value);

  // Bumped by every change; lets a view know it must refresh.
  std::uint64_t Revision() const { return revision_; }

 private:
  [[noreturn]] static void ThrowBadIndex(int index);  // EListError
  static void CheckColumn(int col, bool opened) {
    if (!IsReadableColumn(col, opened)) ThrowBadIndex(col);
  }

  TRowStore rows_;
  int col_count_ = 1;
  int row_count_ = 2;
  int fixed_rows_ = 1;
  std::uint64_t revision_ = 0;
};

}  // namespace vindrel
