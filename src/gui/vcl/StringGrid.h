#pragma once

#include <cstdint>
#include <string>

#include "core/lists/ListTable.h"
#include "gui/vcl/Control.h"

namespace vindrel {

enum TGridOption : unsigned {
  goFixedVertLine = 1u << 0,
  goFixedHorzLine = 1u << 1,
  goVertLine = 1u << 2,
  goHorzLine = 1u << 3,
  goRangeSelect = 1u << 4,
  goDrawFocusSelected = 1u << 5,
  goColSizing = 1u << 6,
  goEditing = 1u << 7,
  goRowSelect = 1u << 8,
  goThumbTracking = 1u << 9,
};

// A grid of text cells over a TListTable: ColCount x RowCount cells shown, the first FixedRows
// rows fixed at the top. Operations change the table; the grid shows the change at the next
// Synchronize. The bytes pass unchanged; each backend decides how they are shown.
class TStringGrid : public TControl {
 public:
  TStringGrid(TWinControl* parent, std::string name);
  ~TStringGrid() override;

  TListTable& Table() { return table_; }
  const TListTable& Table() const { return table_; }

  void SetDefaultRowHeight(int height);
  void SetDefaultColWidth(int width);
  void SetOptions(unsigned options);  // TGridOption bits
  unsigned Options() const { return options_; }

  // Shows the table anew when it has changed since it was last shown.
  void Synchronize() override;

 private:
  // The backend's part: the view takes the table's counts and cells as they are now.
  void ShowTable();

  TListTable table_;
  unsigned options_ = 0;
  std::uint64_t shown_revision_ = 0;
};

}  // namespace vindrel
