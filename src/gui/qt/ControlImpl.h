#pragma once

#include <QPointer>
#include <QWidget>

#include "gui/vcl/Control.h"

namespace vindrel {

// The Qt widget behind a control. Deletes the widget with the control.
class TControlImpl {
 public:
  explicit TControlImpl(QWidget* widget) : widget_(widget) {}
  virtual ~TControlImpl() { delete widget_.data(); }
  QWidget* Widget() const { return widget_.data(); }

 private:
  QPointer<QWidget> widget_;
};

// The widget that children of parent are placed in (nullptr for a top-level window).
inline QWidget* ParentWidget(const TWinControl* parent) {
  return parent ? parent->Impl().Widget() : nullptr;
}

inline QWidget* WidgetOf(const TControl& control) {
  return control.Impl().Widget();
}

}  // namespace vindrel
