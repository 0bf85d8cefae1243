/*
 * Hands the table to the view when its revision has moved.
 */
#include "gui/vcl/StringGrid.h"

namespace vindrel {

void TStringGrid::Synchronize() {
  if (table_.Revision() == shown_revision_) return;
  shown_revision_ = table_.Revision();
  ShowTable();
}

}  // namespace vindrel
