#include "gui/qt/WindowFont.h"

#include <QStringList>

namespace vindrel {

QFont WindowFont(const std::string& name, int height) {
  static const bool substituted = [] {
    // Metric-compatible faces first, so captions fit the widths the window was laid out for.
    const QStringList sans = {"Microsoft Sans Serif", "Liberation Sans", "Arial",
                              "DejaVu Sans Condensed", "DejaVu Sans"};
    QFont::insertSubstitutions("MS Sans Serif", sans);
    return true;
  }();
  (void)substituted;
  QFont font(QString::fromStdString(name));
  font.setStyleHint(QFont::SansSerif);
  if (height < 0) {
    font.setPixelSize(-height);
  } else if (height > 0) {
    font.setPointSize(height);
  }
  return font;
}

}  // namespace vindrel
