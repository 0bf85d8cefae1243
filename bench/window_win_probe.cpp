// The window benchmark's eyes inside wine: a Windows program that watches the running
// vindrel.exe from outside, as another program on the same desktop may, while xdotool clicks and
// types as the user. It reads one command a line on standard input and answers one line on
// standard output, so that a script can keep it running beside the window:
//
//   find                 waits for the visible window "Vindrel"; "ok"
//   center CAPTION       the screen point in the middle of the button with that caption: "X Y"
//   grid                 a screen point inside the grid's first row: "X Y"
//   editor GROUP         the screen point in the middle of the editor in the group box GROUP
//                        ("Skript" or "Skriptmall"): "X Y"
//   dialog TITLE         waits until a window with that title is shown; "ok"
//   gone TITLE           waits until no window with that title is shown; "ok"
//   mark                 starts the clock; "ok"
//   rows N               waits until the grid has N rows; milliseconds since mark
//   length GROUP N       waits until the editor in GROUP holds at least N characters; ms
//   selected K           waits until row K is the grid's selected row; ms
//   textlen GROUP        the length of the editor in GROUP now
//   idle                 waits until the window has handled a message sent now, then until it
//                        has painted what is due; milliseconds since mark
//   close                asks the window to close; "ok"
//
// Captions and titles come as UTF-8. A window that keeps its thread busy answers nothing until it
// is done, so "idle" is how long the user waits before the window responds again.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

HWND form = nullptr;
LARGE_INTEGER started{};

std::wstring Wide(const std::string& text) {
  std::wstring wide(text.size() + 1, L'\0');
  const int got = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                      wide.data(), static_cast<int>(wide.size()));
  wide.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  return wide;
}

double Milliseconds() {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(now.QuadPart - started.QuadPart) /
         static_cast<double>(frequency.QuadPart);
}

// Sends a message and waits as long as the window takes to answer it (at most an hour).
LRESULT Ask(HWND window, UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(window, message, wparam, lparam, SMTO_NORMAL, 3600 * 1000, &result)) {
    std::printf("error: no answer\n");
    std::fflush(stdout);
    std::exit(1);
  }
  return static_cast<LRESULT>(result);
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

std::wstring TextOf(HWND window) {
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

// The first descendant of the form for which the test holds.
template <typename Test>
HWND Descendant(Test test) {
  struct Search {
    Test* test;
    HWND found;
  } search{&test, nullptr};
  EnumChildWindows(
      form,
      [](HWND child, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        if (!(*s->test)(child)) return TRUE;
        s->found = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND Grid() {
  return Descendant([](HWND w) { return ClassOf(w) == WC_LISTVIEWW; });
}

// The largest window inside a group box that is not a button: its editor, whatever control
// shows it.
HWND EditorIn(const std::string& title) {
  const std::wstring wide = Wide(title);
  const HWND group = Descendant([&](HWND w) { return TextOf(w) == wide; });
  if (group == nullptr) return nullptr;
  HWND best = nullptr;
  long best_area = 0;
  for (HWND child = GetWindow(group, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (ClassOf(child) == L"Button") continue;
    RECT r;
    GetWindowRect(child, &r);
    const long area = (r.right - r.left) * (r.bottom - r.top);
    if (area > best_area) best_area = area, best = child;
  }
  return best;
}

void PrintCentre(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  std::printf("%ld %ld\n", (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

bool Shown(const std::wstring& title) {
  const HWND w = FindWindowW(nullptr, title.c_str());
  return w != nullptr && IsWindowVisible(w);
}

void Need(HWND window, const char* what) {
  if (window != nullptr) return;
  std::printf("error: no %s\n", what);
  std::fflush(stdout);
  std::exit(1);
}

}  // namespace

int main() {
  char line[1024];
  while (std::fgets(line, sizeof line, stdin)) {
    std::string command(line);
    while (!command.empty() && (command.back() == '\n' || command.back() == '\r'))
      command.pop_back();
    const std::size_t space = command.find(' ');
    const std::string verb = command.substr(0, space);
    const std::string argument = space == std::string::npos ? "" : command.substr(space + 1);
    if (verb == "find") {
      while ((form = FindWindowW(L"VindrelForm", L"Vindrel")) == nullptr ||
             !IsWindowVisible(form)) {
        Sleep(10);
      }
      Ask(form, WM_NULL);
      std::printf("ok\n");
    } else if (verb == "center") {
      const std::wstring caption = Wide(argument);
      const HWND button = Descendant([&](HWND w) { return TextOf(w) == caption; });
      Need(button, "button");
      PrintCentre(button);
    } else if (verb == "grid") {
      const HWND grid = Grid();
      Need(grid, "grid");
      RECT r{}, header{};
      GetWindowRect(grid, &r);
      GetWindowRect(reinterpret_cast<HWND>(Ask(grid, LVM_GETHEADER)), &header);
      std::printf("%ld %ld\n", r.left + 30, header.bottom + 5);
    } else if (verb == "editor") {
      const HWND editor = EditorIn(argument);
      Need(editor, "editor");
      PrintCentre(editor);
    } else if (verb == "dialog" || verb == "gone") {
      const std::wstring title = Wide(argument);
      const bool want = verb == "dialog";
      while (Shown(title) != want) Sleep(1);
      if (want) Ask(FindWindowW(nullptr, title.c_str()), WM_NULL);
      std::printf("ok\n");
    } else if (verb == "mark") {
      QueryPerformanceCounter(&started);
      std::printf("ok\n");
    } else if (verb == "rows" || verb == "length" || verb == "selected") {
      // The number comes last: "length Skript 100".
      const std::size_t last = argument.rfind(' ');
      const long long want = std::atoll(argument.c_str() + (last == std::string::npos ? 0 : last));
      const HWND grid = Grid();
      const HWND editor = verb == "length" ? EditorIn(argument.substr(0, last)) : nullptr;
      Need(grid, "grid");
      if (verb == "length") Need(editor, "editor");
      for (;;) {
        long long now = 0;
        if (verb == "rows") now = Ask(grid, LVM_GETITEMCOUNT);
        if (verb == "length") now = Ask(editor, WM_GETTEXTLENGTH);
        // Row K's own state: a search for the selected row would cost the window a pass over
        // the rows before it.
        if (verb == "selected") now = Ask(grid, LVM_GETITEMSTATE, want, LVIS_SELECTED) ? want : -1;
        if (verb == "length" ? now >= want : now == want) break;
        Sleep(1);
      }
      std::printf("%.3f\n", Milliseconds());
    } else if (verb == "textlen") {
      const HWND editor = EditorIn(argument);
      Need(editor, "editor");
      std::printf("%lld\n", static_cast<long long>(Ask(editor, WM_GETTEXTLENGTH)));
    } else if (verb == "idle") {
      Need(form, "window");
      Ask(form, WM_NULL);
      // What is due to be painted is painted now, by the window's own thread.
      RedrawWindow(form, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
      Ask(form, WM_NULL);
      std::printf("%.3f\n", Milliseconds());
    } else if (verb == "close") {
      if (form != nullptr) PostMessageW(form, WM_CLOSE, 0, 0);
      form = nullptr;
      std::printf("ok\n");
    } else {
      std::printf("error: unknown command %s\n", verb.c_str());
    }
    std::fflush(stdout);
  }
  return 0;
}
