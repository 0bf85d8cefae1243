#pragma once

class QWidget;

namespace vindrel {

// Paints a top-level window at once, all of it, on the screen: where the window system counts
// it as covered (as X does under a dialog larger than it, until the dialog is gone), first waits
// until it is shown again, taking the window system's news meanwhile but no input of the user's,
// for a second at most. A paint while covered would be put off until the next turn of the event
// loop, and an operation that follows at once would leave the cover's picture standing.
void PaintUncovered(QWidget& window);

}  // namespace vindrel
