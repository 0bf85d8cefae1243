/*
 * Scales about the top left corner of the widget's screen, up for rectangles and down for points;
 * without a screen the input comes back unchanged.
 */
#include "gui/qt/ScreenPixels.h"

#include <QScreen>
#include <QWidget>

namespace vindrel {

QRect ToScreenPixels(const QWidget& widget, const QRect& rect) {
  const QScreen* screen = widget.screen();
  if (screen == nullptr) return rect;
  const qreal ratio = screen->devicePixelRatio();
  const QPoint corner = screen->geometry().topLeft();
  const QPointF from = QPointF(rect.topLeft() - corner) * ratio + corner;
  // Rounds outward to whole pixels: with the corner at 0 and ratio 1.5, left 1 and width 2 span
  // 1.5 to 4.5, which becomes 1 to 5.
  return QRectF(from, QSizeF(rect.size()) * ratio).toAlignedRect();
}

QPoint FromScreenPixels(const QWidget& widget, const QPoint& point) {
  const QScreen* screen = widget.screen();
  if (screen == nullptr) return point;
  const QPoint corner = screen->geometry().topLeft();
  return (QPointF(point - corner) / screen->devicePixelRatio()).toPoint() + corner;
}

}  // namespace vindrel
