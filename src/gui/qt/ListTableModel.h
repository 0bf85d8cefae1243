#pragma once

#include <QAbstractTableModel>
#include <cstdint>

#include "gui/qt/TextEncoding.h"

namespace vindrel {

class TListTable;

// A read-only table model over a TListTable's shown area. While the table has a fixed row,
// row 0 is the horizontal header (it stays in view) and the model's rows are the data rows;
// once FixedRows is 0, every row including row 0 is an ordinary row and there is no header.
// The counts are taken at Refresh, so the table may change in between without the view
// seeing a half-changed model. The shown area is one text for TextEncoding.h's rule: every
// cell shows as UTF-8 where all of them are valid UTF-8, else as Windows-1252, decided at
// Refresh, so a value shows here as it shows in a script made from the list.
class ListTableModel : public QAbstractTableModel {
 public:
  explicit ListTableModel(const TListTable& table, QObject* parent = nullptr);

  // Takes the table's counts anew and resets the model, when the table changed since the last.
  void Refresh();
  bool HeaderShown() const { return fixed_rows_ > 0; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  // Takes the counts and the shown encoding from the table.
  void TakeTable();

  const TListTable& table_;
  int cols_ = 0, rows_ = 0, fixed_rows_ = 0;
  std::uint64_t revision_ = 0;
  TShownEncoding encoding_ = TShownEncoding::kUtf8;
};

}  // namespace vindrel
