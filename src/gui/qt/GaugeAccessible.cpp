/*
 * Presents gauges to assistive technology through Qt's accessibility framework. The first gauge
 * attached installs a factory, which wraps a GaugeWidget in an interface when Qt asks for one.
 * That interface keeps no values of its own: each query reads the gauge's model, and a change is
 * announced with the progress at that moment.
 */
#include "gui/qt/GaugeAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "core/lists/GaugeModel.h"
#include "gui/qt/GaugeWidget.h"
#include "gui/qt/ScreenPixels.h"

namespace vindrel {

namespace {

// A gauge as a progress bar with a value that only its operation moves.
class GaugeAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit GaugeAccessible(GaugeWidget* gauge)
      : QAccessibleWidget(gauge, QAccessible::ProgressBar), gauge_(*gauge) {}

  QRect rect() const override { return ToScreenPixels(gauge_, QAccessibleWidget::rect()); }

  void* interface_cast(QAccessible::InterfaceType type) override {
    // Cast before it becomes a void*: the value interface is a second base, so its address differs
    // from that of the object's first base.
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QVariant currentValue() const override { return gauge_.Model().Progress(); }
  void setCurrentValue(const QVariant&) override {}  // read-only: set by the operation alone
  QVariant maximumValue() const override { return gauge_.Model().MaxValue(); }
  QVariant minimumValue() const override { return gauge_.Model().MinValue(); }
  QVariant minimumStepSize() const override { return 0; }

 private:
  GaugeWidget& gauge_;
};

QAccessibleInterface* GaugeAccessibleFactory(const QString&, QObject* object) {
  auto* gauge = dynamic_cast<GaugeWidget*>(object);
  // Null for any other object leaves it to Qt's other factories.
  return gauge ? new GaugeAccessible(gauge) : nullptr;
}

}  // namespace

void AttachGaugeAccessibility(GaugeWidget&) {
  // A static local is initialised once, so later gauges do not install the factory again.
  static const bool installed = [] {
    QAccessible::installFactory(GaugeAccessibleFactory);
    return true;
  }();
  (void)installed;
}

void AnnounceGaugeValue(GaugeWidget& gauge) {
  if (!QAccessible::isActive()) return;
  QAccessibleValueChangeEvent event(&gauge, gauge.Model().Progress());
  QAccessible::updateAccessibility(&event);
}

}  // namespace vindrel
