#include "gui/qt/GaugeWidget.h"

#include <QPainter>

#include "core/lists/GaugeModel.h"
#include "gui/qt/SystemColors.h"

namespace vindrel {

GaugeWidget::GaugeWidget(const TGaugeModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
}

QImage GaugeWidget::Compose() const {
  const QSize size = this->size();
  QImage image(size, QImage::Format_RGB32);
  image.fill(SystemColor(palette(), TColor::clWindow));
  const int percent = model_.Percent();
  const int bar = size.width() * percent / 100;

  // The text's glyphs as a mask; a pixel at least half covered counts as under a glyph, so
  // every pixel is either inverted or not.
  QImage mask(size, QImage::Format_ARGB32_Premultiplied);
  mask.fill(Qt::transparent);
  {
    QPainter p(&mask);
    p.setFont(font());
    p.setPen(Qt::black);
    p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, QStringLiteral("%1%").arg(percent));
  }
  {
    QPainter p(&image);
    p.fillRect(0, 0, bar, size.height(), SystemColor(palette(), TColor::clWindowText));
  }
  for (int y = 0; y < size.height(); ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < size.width(); ++x) {
      if (qAlpha(in[x]) >= 128) out[x] = (~out[x] & 0x00FFFFFF) | 0xFF000000;
    }
  }
  return image;
}

void GaugeWidget::paintEvent(QPaintEvent*) {
  ++paints_;
  QPainter p(this);
  p.drawImage(0, 0, Compose());
}

}  // namespace vindrel
