/*
 * Forwards a click to OnClick, through Application while one exists, otherwise directly.
 */
#include "gui/vcl/Button.h"

#include "gui/vcl/Application.h"

namespace vindrel {

void TButton::Click() {
  if (!OnClick) return;
  if (Application) {
    Application->DeliverClick(*this, [this] { OnClick(this); });
  } else {
    OnClick(this);
  }
}

}  // namespace vindrel
