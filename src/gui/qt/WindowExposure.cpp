/*
 * Turns the event loop by hand until a window is exposed, then repaints it synchronously.
 */
#include "gui/qt/WindowExposure.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace vindrel {

namespace {
constexpr int kLongestWaitMs = 1000;
}  // namespace

void PaintUncovered(QWidget& window) {
  if (!window.isVisible()) return;
  QElapsedTimer waited;
  waited.start();
  for (;;) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const QWindow* shown = window.windowHandle();
    // Without a native window there is no exposure to wait for; after 1000 ms the repaint goes
    // ahead even if still covered.
    if (shown == nullptr || shown->isExposed() || waited.elapsed() >= kLongestWaitMs) break;
    QThread::msleep(1);
  }
  window.repaint();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace vindrel
