#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

namespace vindrel {

// Positions on the screen in its own pixels, as assistive technology counts them, from Qt's
// global positions and back: Qt's are scaled by the screen's device pixel ratio (QT_SCALE_FACTOR)
// about the screen's corner, which both share. The widget names the screen.
QRect ToScreenPixels(const QWidget& widget, const QRect& rect);
QPoint FromScreenPixels(const QWidget& widget, const QPoint& point);

}  // namespace vindrel
