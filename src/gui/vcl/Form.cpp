#include "gui/vcl/Form.h"

#include <algorithm>

namespace vindrel {

namespace {

void CollectTabChain(const TWinControl& parent, std::vector<TControl*>& chain) {
  std::vector<TControl*> children;
  for (TControl* c : parent.Controls()) {
    if (c->TabOrder() >= 0) children.push_back(c);
  }
  std::stable_sort(children.begin(), children.end(),
                   [](TControl* a, TControl* b) { return a->TabOrder() < b->TabOrder(); });
  for (TControl* c : children) {
    if (auto* container = dynamic_cast<TWinControl*>(c)) {
      CollectTabChain(*container, chain);
    } else {
      chain.push_back(c);
    }
  }
}

void SynchronizeTree(TWinControl& parent) {
  for (TControl* c : parent.Controls()) {
    c->Synchronize();
    if (auto* container = dynamic_cast<TWinControl*>(c)) SynchronizeTree(*container);
  }
}

}  // namespace

std::vector<TControl*> TForm::TabChain() {
  std::vector<TControl*> chain;
  CollectTabChain(*this, chain);
  return chain;
}

void TForm::SynchronizeControls() {
  SynchronizeTree(*this);
}

}  // namespace vindrel
