#include "gui/vcl/Control.h"

#include "gui/vcl/Form.h"

namespace vindrel {

TControl::TControl(TWinControl* parent, std::string name)
    : name_(std::move(name)), parent_(parent) {
  if (parent_) parent_->controls_.push_back(this);
}

TForm* TControl::Form() {
  TControl* c = this;
  while (c->parent_) c = c->parent_;
  return dynamic_cast<TForm*>(c);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  if (impl_) PlaceWidget();
}

}  // namespace vindrel
