/*
 * Passes cell writes to the row store and keeps the shown size, which the stored cells do not
 * affect. The revision rises only after a store succeeds, so a throwing one leaves it unchanged.
 */
#include "core/lists/ListTable.h"

#include "core/base/Errors.h"

namespace vindrel {

void TListTable::ThrowBadIndex(int index) {
  throw EListError(index);
}

void TListTable::SetCell(int col, int row, std::string_view text) {
  rows_.Set(col, row, text);
  ++revision_;
}

void TListTable::SetRowCells(int row, std::span<const std::string_view> cells) {
  rows_.SetRowCells(row, cells);
  ++revision_;
}

bool TListTable::TakeRowCells(int row, TPackedRow&& packed, std::size_t given) {
  // On false, the caller still has its packed row and must store the cells through SetRowCells.
  if (!rows_.TakeRowCells(row, std::move(packed), given)) return false;
  ++revision_;
  return true;
}

void TListTable::SetColCount(int value) {
  if (value < 1) value = 1;
  if (value == col_count_) return;
  col_count_ = value;
  ++revision_;
}

void TListTable::SetRowCount(int value) {
  if (value < 1) value = 1;
  if (value == row_count_) return;
  // The fixed header rows must stay fewer than the rows; once lowered they stay lowered.
  if (value <= fixed_rows_) fixed_rows_ = value - 1;
  row_count_ = value;
  ++revision_;
}

}  // namespace vindrel
