// Prints how long the window takes with a big road: a list of 1,000,000 rows loaded through
// "Öppna listfil", a three-line template generated into a 3,000,000-line script (the editor
// receiving it in one piece), the script shown, and saved. Not a test: figures only.
// Usage: gui_window_bulk_bench [rows]   (QT_QPA_PLATFORM=offscreen is set when unset)
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gui/qt/ControlImpl.h"
#include "support/TempDir.h"
#include "support/WindowUnderTest.h"

using namespace vindrel;
using namespace vindrel::test;

namespace {

template <class F>
double Seconds(F&& f) {
  QElapsedTimer timer;
  timer.start();
  f();
  return timer.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
  TempDir dir;
  std::string list;
  list.reserve(std::size_t(rows) * 40);
  for (int i = 0; i < rows; ++i) {
    list += "host" + std::to_string(i) + ";C:\\data\\" + std::to_string(i) + ";Anna Berg\r\n";
  }
  const std::string list_path = dir.Write("lista.skv", list);
  const std::string template_path =
      dir.Write("mall.skt", "rem [02]\r\nxcopy [01] \\\\[00]\\backup /E\r\necho klart\r\n");
  const std::string script_path = dir.File("skript.bat");

  WindowUnderTest window;
  TForm1& form = window.Form();
  ScriptedDialogs dialogs;
  dialogs.Confirm(list_path);
  dialogs.Confirm(template_path);
  dialogs.Confirm(script_path);

  const double load = Seconds([&] { form.Button2.Click(); });
  const double open = Seconds([&] { form.Button3.Click(); });
  const double generate = Seconds([&] { form.Button4.Click(); });
  const double show = Seconds([&] {
    WidgetOf(form.Skript)->repaint();
    QApplication::processEvents();
  });
  const double save = Seconds([&] { form.Button6.Click(); });

  std::printf("rows %d, script lines %d, script bytes %zu\n", rows, form.Skript.LineCount(),
              ReadFileBytes(script_path).size());
  std::printf("load list (Button2Click + grid)        %8.3f s\n", load);
  std::printf("open template (Button3Click)           %8.3f s\n", open);
  std::printf("generate (Button4Click + editor text)  %8.3f s\n", generate);
  std::printf("first paint of the script              %8.3f s\n", show);
  std::printf("save script (Button6Click)             %8.3f s\n", save);
  return 0;
}
