/*
 * Answers two questions about the caret, its line's text and its screen rectangle, by sending
 * Scintilla messages to the editor window, keeping nothing between calls.
 */
#include "gui/win/WinMemoAccessible.h"

#include <Scintilla.h>

namespace vindrel {

namespace {

LRESULT Send(HWND editor, UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
  return SendMessageA(editor, message, wparam, lparam);
}

}  // namespace

std::string CaretLine(HWND editor) {
  const LRESULT line = Send(editor, SCI_LINEFROMPOSITION, WPARAM(Send(editor, SCI_GETCURRENTPOS)));
  const LRESULT from = Send(editor, SCI_POSITIONFROMLINE, WPARAM(line));
  const LRESULT to = Send(editor, SCI_GETLINEENDPOSITION, WPARAM(line));
  // Positions count bytes, so a line from 10 to 14 needs four; the terminating NUL Scintilla adds
  // lands on the string's own.
  std::string text(static_cast<std::size_t>(to - from), '\0');
  Sci_TextRangeFull range{{from, to}, text.data()};
  if (to > from) Send(editor, SCI_GETTEXTRANGEFULL, 0, reinterpret_cast<LPARAM>(&range));
  return text;
}

RECT CaretPlace(HWND editor) {
  const LRESULT caret = Send(editor, SCI_GETCURRENTPOS);
  POINT top_left{int(Send(editor, SCI_POINTXFROMPOSITION, 0, caret)),
                 int(Send(editor, SCI_POINTYFROMPOSITION, 0, caret))};
  // Scintilla's points are relative to the client area, so they are converted in place before the
  // rectangle is built.
  ClientToScreen(editor, &top_left);
  const LRESULT height =
      Send(editor, SCI_TEXTHEIGHT, WPARAM(Send(editor, SCI_LINEFROMPOSITION, WPARAM(caret))));
  return RECT{top_left.x, top_left.y, top_left.x + 1, top_left.y + LONG(height)};
}

}  // namespace vindrel
