#pragma once

#include <QColor>
#include <QPalette>

#include "gui/vcl/Form.h"

namespace vindrel {

// A system colour of the window definition in the widget's palette.
inline QColor SystemColor(const QPalette& palette, TColor color) {
  switch (color) {
    case TColor::clBtnFace:
      return palette.color(QPalette::Button);
    case TColor::clWindow:
      return palette.color(QPalette::Base);
    case TColor::clWindowText:
      return palette.color(QPalette::Text);
    case TColor::clBtnShadow:
      return palette.color(QPalette::Dark);
    case TColor::clBtnHighlight:
      return palette.color(QPalette::Light);
  }
  return {};
}

}  // namespace vindrel
