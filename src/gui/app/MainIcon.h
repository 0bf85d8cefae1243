#pragma once

namespace vindrel {

// MAINICON: the application's icon as an XPM picture, 32 x 32 pixels in 16 colours.
extern const char* const MAINICON[];

}  // namespace vindrel
