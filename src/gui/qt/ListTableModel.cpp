#include "gui/qt/ListTableModel.h"

#include "core/lists/ListTable.h"
#include "gui/qt/TextEncoding.h"

namespace vindrel {

ListTableModel::ListTableModel(const TListTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table) {
  cols_ = table_.ColCount();
  fixed_rows_ = table_.FixedRows();
  rows_ = table_.RowCount() - fixed_rows_;
  revision_ = table_.Revision();
}

void ListTableModel::Refresh() {
  if (table_.Revision() == revision_) return;
  beginResetModel();
  cols_ = table_.ColCount();
  fixed_rows_ = table_.FixedRows();
  rows_ = table_.RowCount() - fixed_rows_;
  revision_ = table_.Revision();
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
  return DisplayText(table_.GetCell(index.column(), index.row() + fixed_rows_));
}

QVariant ListTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal || fixed_rows_ == 0) return {};
  if (section < 0 || section >= cols_) return {};
  return DisplayText(table_.GetCell(section, 0));
}

Qt::ItemFlags ListTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace vindrel
