#include "gui/qt/GaugeWidget.h"

#include <QPainter>

#include "core/lists/GaugeModel.h"
#include "gui/qt/GaugeAccessible.h"
#include "gui/qt/SystemColors.h"

namespace vindrel {

GaugeWidget::GaugeWidget(const TGaugeModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
  AttachGaugeAccessibility(*this);
}

void GaugeWidget::Moved() {
  if (isVisible()) repaint();
  AnnounceGaugeValue(*this);
}

QImage GaugeWidget::Compose() const {
  // In device pixels: at a scale of 2 the picture has twice the pixels each way, so the text is
  // drawn at that resolution rather than enlarged.
  const qreal ratio = devicePixelRatioF();
  const QSize pixels = (QSizeF(size()) * ratio).toSize();
  QImage image(pixels, QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio);
  image.fill(SystemColor(palette(), TColor::clWindow));
  const int percent = model_.Percent();
  const int bar = width() * percent / 100;
  {
    QPainter p(&image);
    p.fillRect(QRect(0, 0, bar, height()), SystemColor(palette(), TColor::clWindowText));
  }

  // How much of each pixel the text's glyphs cover, smoothed at their edges (grey levels only:
  // drawn on a transparent picture, no sub-pixel colours).
  QImage mask(pixels, QImage::Format_ARGB32_Premultiplied);
  mask.setDevicePixelRatio(ratio);
  mask.fill(Qt::transparent);
  {
    QPainter p(&mask);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font());
    p.setPen(Qt::black);
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("%1%").arg(percent));
  }
  // Under the glyphs each pixel turns towards its inverse by the share covered: fully covered
  // pixels are inverted, edge pixels lie between, so the text reads on the ground and on the
  // bar and changes colour where it straddles the bar's end.
  for (int y = 0; y < pixels.height(); ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < pixels.width(); ++x) {
      const int cover = qAlpha(in[x]);
      if (cover == 0) continue;
      const auto towards_inverse = [cover](int c) { return c + (255 - 2 * c) * cover / 255; };
      out[x] = qRgb(towards_inverse(qRed(out[x])), towards_inverse(qGreen(out[x])),
                    towards_inverse(qBlue(out[x])));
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
