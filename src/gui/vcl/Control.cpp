/*
 * Keeps the links between parents and children, and derives the owning form, accessible names and
 * tab order from them. The links own nothing: a control enters its parent's list on construction
 * and leaves it on destruction. Bounds are stored at once but reach the widget only when impl_ is
 * set.
 */
#include "gui/vcl/Control.h"

#include <algorithm>

#include "gui/vcl/Form.h"
#include "gui/vcl/GroupBox.h"

namespace vindrel {

TControl::TControl(TWinControl* parent, std::string name)
    : name_(std::move(name)), parent_(parent) {
  if (parent_) parent_->controls_.push_back(this);
}

TControl::~TControl() {
  if (parent_) std::erase(parent_->controls_, this);
}

TForm* TControl::Form() {
  TControl* c = this;
  while (c->parent_) c = c->parent_;
  // Null when the topmost control is no form.
  return dynamic_cast<TForm*>(c);
}

std::string TControl::AccessibleName() const {
  if (const auto* box = dynamic_cast<const TGroupBox*>(parent_)) return box->Caption();
  return {};
}

void TControl::CaptionChanged() {
  if (!impl_) return;
  ShowAccessibleName();
  if (const auto* holder = dynamic_cast<const TWinControl*>(this)) {
    // Children without a caption may take their name from this one, so they are refreshed too.
    for (TControl* child : holder->Controls()) child->CaptionChanged();
  }
}

void TControl::SetBounds(int left, int top, int width, int height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  if (impl_) PlaceWidget();
}

std::vector<TControl*> TWinControl::TabOrderedControls() const {
  std::vector<TControl*> children;
  for (TControl* c : controls_) {
    if (c->TabOrder() >= 0) children.push_back(c);
  }
  std::stable_sort(children.begin(), children.end(),
                   [](TControl* a, TControl* b) { return a->TabOrder() < b->TabOrder(); });
  return children;
}

}  // namespace vindrel
