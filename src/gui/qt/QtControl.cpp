// The Qt side of TControl: owning the widget and placing it.
#include "gui/qt/ControlImpl.h"

#include <QString>

namespace vindrel {

void TControl::ImplDeleter::operator()(TControlImpl* impl) const {
  delete impl;
}

void TControl::AttachImpl(std::unique_ptr<TControlImpl> impl) {
  impl_.reset(impl.release());
  PlaceWidget();
  ShowAccessibleName();
}

void TControl::ShowAccessibleName() {
  if (QWidget* w = impl_->Widget()) w->setAccessibleName(QString::fromUtf8(AccessibleName()));
}

void TControl::PlaceWidget() {
  QWidget* w = impl_->Widget();
  if (!w || w->isWindow()) return;  // a form sizes itself by its client area
  w->setGeometry(left_, top_, width_, height_);
}

}  // namespace vindrel
