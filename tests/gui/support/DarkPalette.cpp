/*
 * Fills a QPalette role by role with the two-argument setColor, which sets a colour for the
 * active, inactive and disabled groups alike.
 */
#include "support/DarkPalette.h"

#include <QColor>

namespace vindrel::test {

QPalette DarkPalette() {
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
  dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
  dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x24));
  dark.setColor(QPalette::AlternateBase, QColor(0x35, 0x35, 0x35));
  dark.setColor(QPalette::Text, QColor(0xe6, 0xe6, 0xdc));
  dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
  dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
  // Light and Dark lie on either side of Window's 0x35, so the edges of a lowered box stand out
  // from the ground.
  dark.setColor(QPalette::Light, QColor(0x5a, 0x5a, 0x5a));
  dark.setColor(QPalette::Dark, QColor(0x1a, 0x1a, 0x1a));
  dark.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
  dark.setColor(QPalette::HighlightedText, QColor(0xff, 0xff, 0xff));
  return dark;
}

}  // namespace vindrel::test
