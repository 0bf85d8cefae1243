#include "gui/qt/ControlImpl.h"
#include "gui/qt/GaugeWidget.h"
#include "gui/vcl/Gauge.h"

namespace vindrel {

TGauge::TGauge(TWinControl* parent, std::string name) : TControl(parent, std::move(name)) {
  auto* gauge = new GaugeWidget(model_, ParentWidget(parent));
  gauge->setObjectName(QString::fromStdString(Name()));
  AttachImpl(std::make_unique<TControlImpl>(gauge));
  // Painted inside the call that made the redraw due; a hidden gauge is painted when shown.
  model_.SetRedraw([this] {
    if (auto* w = static_cast<GaugeWidget*>(Impl().Widget())) w->Moved();
  });
}

TGauge::~TGauge() {
  model_.SetRedraw({});
}

}  // namespace vindrel
