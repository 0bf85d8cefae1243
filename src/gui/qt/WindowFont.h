#pragma once

#include <QFont>
#include <string>

namespace vindrel {

// The font a window definition names, with the nearest sans font present standing in for the
// Windows bitmap fonts. height < 0 is the character height in pixels, > 0 in points.
QFont WindowFont(const std::string& name, int height);

}  // namespace vindrel
