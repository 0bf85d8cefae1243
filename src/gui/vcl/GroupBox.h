#pragma once

#include <string>

#include "gui/vcl/Control.h"

namespace vindrel {

// A framed box with a caption that holds other controls; takes no focus itself.
class TGroupBox : public TWinControl {
 public:
  TGroupBox(TWinControl* parent, std::string name);
  ~TGroupBox() override;
  void SetCaption(const std::string& caption);
  const std::string& Caption() const { return caption_; }
  std::string AccessibleName() const override { return caption_; }

 private:
  std::string caption_;
};

}  // namespace vindrel
