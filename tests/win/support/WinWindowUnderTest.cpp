/*
 * Puts up an application with one visible form for a test, and reads controls back by asking their
 * native windows instead of the toolkit's objects. The grid readers turn a control into its window
 * handle and send it list-view messages, so they report what the native control holds. Posted
 * messages are handled only when the queue is pumped, which the constructor does once before a
 * test begins.
 */
#include "support/WinWindowUnderTest.h"

#include <commctrl.h>

#include "gui/win/ControlImpl.h"

namespace vindrel::test {

namespace {
int g_argc = 1;
char g_name[] = "window_test";
char* g_argv[] = {g_name, nullptr};
}  // namespace

WindowUnderTest::WindowUnderTest()
    : application_(std::make_unique<TApplication>(g_argc, g_argv, StandInDialogs())) {
  application_->SetTitle("Vindrel");
  application_->CreateForm(form_);
  form_->Show();
  PumpMessages();
}

WindowUnderTest::~WindowUnderTest() = default;

std::string WindowText(HWND window) {
  const int length = GetWindowTextLengthA(window);
  // One byte more than the length, for the NUL that GetWindowTextA writes; with "ab" the buffer is
  // 3, the call returns 2, and the resize drops the NUL.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  text.resize(static_cast<std::size_t>(GetWindowTextA(window, text.data(), length + 1)));
  return text;
}

HWND Handle(const TControl& control) {
  return HandleOf(control);
}

std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

int GridRows(TStringGrid& grid) {
  return static_cast<int>(SendMessageA(Handle(grid), LVM_GETITEMCOUNT, 0, 0));
}

int GridColumns(TStringGrid& grid) {
  // The columns are counted in the list view's header, a child window of its own.
  const HWND header = reinterpret_cast<HWND>(SendMessageA(Handle(grid), LVM_GETHEADER, 0, 0));
  return static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0));
}

std::string GridHeader(TStringGrid& grid, int col) {
  char text[512] = {};
  LVCOLUMNA column{};
  column.mask = LVCF_TEXT;
  column.pszText = text;
  column.cchTextMax = sizeof text;
  SendMessageA(Handle(grid), LVM_GETCOLUMNA, static_cast<WPARAM>(col),
               reinterpret_cast<LPARAM>(&column));
  return text;
}

std::string GridCell(TStringGrid& grid, int row, int col) {
  char text[512] = {};
  LVITEMA item{};
  item.iSubItem = col;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  // The row travels in wParam, the column in iSubItem; the result is the number of characters
  // copied, at most 511 here.
  const auto got = SendMessageA(Handle(grid), LVM_GETITEMTEXTA, static_cast<WPARAM>(row),
                                reinterpret_cast<LPARAM>(&item));
  return std::string(text, static_cast<std::size_t>(got));
}

void PumpMessages() {
  MSG message;
  // A null window takes messages for any window of this thread; the loop ends when the queue is
  // empty, without waiting.
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

}  // namespace vindrel::test
