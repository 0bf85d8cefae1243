#pragma once

class QAccessibleInterface;

namespace vindrel {

// A change to an object's text told to assistive technology on the accessibility bus (AT-SPI's
// object:text-changed:insert or :delete) by its place and length in characters alone, the text
// itself left out: the form screen readers expect of a large change, whose text they do not
// speak (Orca passes over insertions of more than 5000 characters unread) and ask for in
// pieces if they want it. Sent on the connection Qt's bridge keeps to that bus, in order with
// the bridge's own events. False where there is no such connection: nothing was sent.
enum class TextChange { kInserted, kRemoved };
bool SignalTextChange(QAccessibleInterface* object, TextChange change, long offset, long length);

}  // namespace vindrel
