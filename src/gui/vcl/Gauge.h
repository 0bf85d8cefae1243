#pragma once

#include <string>

#include "core/lists/GaugeModel.h"
#include "gui/vcl/Control.h"

namespace vindrel {

// A horizontal progress bar over its own TGaugeModel: ground in clWindow, the bar in
// clWindowText, the percentage "%d%%" centred and drawn by inverting the pixels under its
// glyphs. Painted at once, inside the model call that makes a redraw due, when visible.
class TGauge : public TControl {
 public:
  TGauge(TWinControl* parent, std::string name);
  ~TGauge() override;
  TGaugeModel& Model() { return model_; }
  const TGaugeModel& Model() const { return model_; }

 private:
  TGaugeModel model_;
};

}  // namespace vindrel
