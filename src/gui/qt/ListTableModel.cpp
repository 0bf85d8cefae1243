/*
 * Shows a TListTable through Qt's model interface, reading cell texts from the table on demand.
 * The counts, revision and encoding are a snapshot that TakeTable makes at construction and in
 * Refresh, and the row, column and header answers rest on it.
 */
#include "gui/qt/ListTableModel.h"

#include "core/lists/ListTable.h"
#include "gui/qt/TextEncoding.h"

namespace vindrel {

ListTableModel::ListTableModel(const TListTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table) {
  TakeTable();
}

void ListTableModel::TakeTable() {
  cols_ = table_.ColCount();
  fixed_rows_ = table_.FixedRows();
  // Fixed rows are not model rows: 5 table rows with 1 fixed give 4.
  rows_ = table_.RowCount() - fixed_rows_;
  revision_ = table_.Revision();
  encoding_ = TShownEncoding::kUtf8;
  // One cell that is not UTF-8 settles it for all, so both loops end there; rows not opened have
  // no say.
  for (int row = 0; row < table_.RowCount() && encoding_ == TShownEncoding::kUtf8; ++row) {
    if (!table_.IsRowOpened(row)) continue;
    for (int col = 0; col < cols_; ++col) {
      if (ShownEncodingOf(table_.GetCell(col, row)) != TShownEncoding::kUtf8) {
        encoding_ = TShownEncoding::kWindows1252;
        break;
      }
    }
  }
}

void ListTableModel::Refresh() {
  if (table_.Revision() == revision_) return;
  // The snapshot changes only between begin and end, so that views drop their old indexes with it.
  beginResetModel();
  TakeTable();
  endResetModel();
}

int ListTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int ListTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : cols_;
}

QVariant ListTableModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
  // Rows and columns here are never negative, so the read cannot fail.
  return ShownText(table_.GetCell(index.column(), index.row() + fixed_rows_), encoding_);
}

QVariant ListTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal || fixed_rows_ == 0) return {};
  if (section < 0 || section >= cols_) return {};
  return ShownText(table_.GetCell(section, 0), encoding_);
}

Qt::ItemFlags ListTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace vindrel
