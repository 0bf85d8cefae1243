#pragma once

#include <string>

#include "gui/vcl/Control.h"

namespace vindrel {

// A lowered one-pixel box: top and left edges in clBtnShadow, bottom and right in
// clBtnHighlight. Only a frame; takes no input.
class TBevel : public TControl {
 public:
  TBevel(TWinControl* parent, std::string name);
  ~TBevel() override;
  std::string AccessibleName() const override { return {}; }  // a frame, no control of its own
};

}  // namespace vindrel
