/*
 * Walks a form's control tree depth first, to list the tab chain or to synchronize each control
 * before its children.
 */
#include "gui/vcl/Form.h"

namespace vindrel {

namespace {

void CollectTabChain(const TWinControl& parent, std::vector<TControl*>& chain) {
  for (TControl* c : parent.TabOrderedControls()) {
    if (auto* container = dynamic_cast<TWinControl*>(c)) {
      // The container itself is not listed; one with a negative tab order never gets here, so its
      // children drop out too.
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
