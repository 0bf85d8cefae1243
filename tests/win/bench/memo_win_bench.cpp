// Prints how the window on native controls copes with a big script: a list of ROWS rows loaded
// through "Öppna listfil", a three-line template generated into a script of 3 x ROWS lines (the
// editor receiving it in one piece), the script shown, keys typed at its end, and the script
// saved; then the peak memory. Run under wine on Xvfb. Not a test: figures only.
// Usage: memo_win_bench [ROWS [KEYS]]   (default 1,000,000 rows, 20 keys)
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "support/WinWindowUnderTest.h"

using namespace vindrel;
using namespace vindrel::test;

namespace {

double Now() {
  LARGE_INTEGER counter, frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  return double(counter.QuadPart) / double(frequency.QuadPart);
}

template <class F>
double Seconds(F&& f) {
  const double start = Now();
  f();
  return Now() - start;
}

// Everything the window has to do now, painting included.
void Settle(HWND window) {
  PumpMessages();
  UpdateWindow(window);
  PumpMessages();
}

// One key as the keyboard delivers it to the focused control: down and up; the message loop
// makes the character of it.
void Type(HWND control, WPARAM key) {
  PostMessageA(control, WM_KEYDOWN, key, 1);
  PostMessageA(control, WM_KEYUP, key, 1 | (1u << 30) | (1u << 31));
}

// Ctrl+End: the caret to the end of the text, as the user puts it there.
void ControlEnd(HWND control) {
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[VK_CONTROL] = keys[VK_LCONTROL] = 0x80;
  SetKeyboardState(keys);
  Type(control, VK_END);
  PumpMessages();
  keys[VK_CONTROL] = keys[VK_LCONTROL] = 0;
  SetKeyboardState(keys);
}

}  // namespace

int main(int argc, char** argv) {
  const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const int key_count = argc > 2 ? std::atoi(argv[2]) : 20;
  TempDir dir;
  std::string list;
  list.reserve(std::size_t(rows) * 48);
  for (int i = 0; i < rows; ++i) {
    list +=
        "host" + std::to_string(i) + ";C:\\data\\" + std::to_string(i) + ";Anna Berg;Ekonomi\r\n";
  }
  const std::string list_path = dir.Write("lista.skv", list);
  const std::string template_path =
      dir.Write("mall.skt",
                "rem [02] [03] [00] [01]\r\nxcopy [01] \\\\[00]\\backup\\[03]\\[02] /E /I /Y /Q\r\n"
                "echo klart med [00] [02] [03] [01]\r\n");
  const std::string script_path = dir.File("skript.bat");

  WindowUnderTest window;
  TForm1& form = window.Form();
  const HWND form_window = Handle(form);
  const HWND script = Handle(form.Skript);
  ScriptedDialogs dialogs;
  dialogs.Confirm(list_path);
  dialogs.Confirm(template_path);
  dialogs.Confirm(script_path);

  const double load = Seconds([&] {
    SendMessageA(Handle(form.Button2), BM_CLICK, 0, 0);
    Settle(form_window);
  });
  const double open = Seconds([&] {
    SendMessageA(Handle(form.Button3), BM_CLICK, 0, 0);
    Settle(form_window);
  });
  const double generate = Seconds([&] {
    SendMessageA(Handle(form.Button4), BM_CLICK, 0, 0);
    Settle(form_window);
  });
  const double show = Seconds([&] {
    InvalidateRect(script, nullptr, TRUE);
    Settle(form_window);
  });

  SetFocus(script);
  const double to_end = Seconds([&] {
    ControlEnd(script);
    Settle(form_window);
  });
  std::vector<double> keys;
  std::string typed;
  for (int i = 0; i < key_count; ++i) {
    const bool space = i % 8 == 7;
    typed += space ? ' ' : char('a' + i % 26);
    keys.push_back(Seconds([&] {
      Type(script, space ? VK_SPACE : 'A' + i % 26);
      Settle(form_window);
    }));
  }
  typed += "\r\n";
  const double enter = Seconds([&] {
    Type(script, VK_RETURN);
    Settle(form_window);
  });
  const int lines = form.Skript.LineCount();
  const double save = Seconds([&] {
    SendMessageA(Handle(form.Button6), BM_CLICK, 0, 0);
    Settle(form_window);
  });
  const std::string saved_bytes = ReadFileBytes(script_path);
  const std::size_t saved = saved_bytes.size();
  const bool at_end =
      saved_bytes.size() >= typed.size() &&
      saved_bytes.compare(saved_bytes.size() - typed.size(), typed.size(), typed) == 0;

  PROCESS_MEMORY_COUNTERS memory{};
  memory.cb = sizeof memory;
  GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);

  std::sort(keys.begin(), keys.end());
  const double median = keys.empty() ? 0 : keys[keys.size() / 2];
  const double worst = keys.empty() ? 0 : keys.back();
  std::printf("rows %d, script lines %d (after typing), script bytes saved %zu\n", rows, lines,
              saved);
  std::printf("the typed keys are saved at the script's end: %s\n", at_end ? "yes" : "NO");
  std::printf("load list (Button2Click + grid)        %9.3f s\n", load);
  std::printf("open template (Button3Click)           %9.3f s\n", open);
  std::printf("generate (Button4Click + editor text)  %9.3f s\n", generate);
  std::printf("repaint of the script                  %9.3f s\n", show);
  std::printf("Ctrl+End                               %9.1f ms\n", to_end * 1000);
  std::printf("keystroke at the end, median of %-3d    %9.1f ms\n", key_count, median * 1000);
  std::printf("keystroke at the end, slowest          %9.1f ms\n", worst * 1000);
  std::printf("Enter at the end                       %9.1f ms\n", enter * 1000);
  std::printf("save script (Button6Click)             %9.3f s\n", save);
  std::printf("peak working set                       %9.1f MB\n",
              double(memory.PeakWorkingSetSize) / 1e6);
  std::printf("peak committed memory                  %9.1f MB\n",
              double(memory.PeakPagefileUsage) / 1e6);
  return 0;
}
