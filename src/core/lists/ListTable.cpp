#include "core/lists/ListTable.h"

#include "core/base/Errors.h"
#include "core/lists/RowStore.h"

namespace vindrel {

struct TListTable::Store {
  TRowStore rows;
};

TListTable::TListTable() : store_(std::make_unique<Store>()) {}

TListTable::~TListTable() = default;

std::string_view TListTable::GetCell(int col, int row) const {
  if (row < 0) throw EListError(row);
  const TPackedRow* cells = store_->rows.Find(row);
  if (cells == nullptr) return {};
  if (col < 0) throw EListError(col);
  return store_->rows.Get(col, *cells, row);
}

void TListTable::SetCell(int col, int row, std::string_view text) {
  store_->rows.Set(col, row, text);
  ++revision_;
}

void TListTable::SetRowCells(int row, std::span<const std::string_view> cells) {
  store_->rows.SetRowCells(row, cells);
  ++revision_;
}

void TListTable::DropRow(int row) {
  store_->rows.Drop(row);
  ++revision_;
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
