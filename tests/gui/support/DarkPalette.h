#pragma once

#include <QPalette>

namespace vindrel::test {

// A dark desktop theme's colours: light text on dark ground, for the window's tests and its
// screenshot under a dark theme.
QPalette DarkPalette();

}  // namespace vindrel::test
