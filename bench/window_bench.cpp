// Drives the window's handlers offscreen, as the user would click them, with the file dialogs
// answered in place of the user: "Öppna listfil" (until the grid has painted), "Öppna
// skriptmall", "Generera skript" (until the editor has painted the script) and "Spara skript".
// Prints one line per step: its name, seconds, and the peak resident memory of the process so
// far in KiB. Then types into the script, as a user touching it up would: Ctrl+End, and keys
// at the end, in the middle and at the start of the script, each key until the editor has
// painted it; prints "keys_<where> <milliseconds per key> <peak KiB>" lines and "ctrl_end
// <milliseconds> <peak KiB>". Last, hands the finished script to the editor once more the way
// the generate hands over what it expands, with nothing to expand: "handover <seconds> <peak
// KiB>", the editor's own part of the generate. Run it with QT_QPA_PLATFORM=offscreen.
//
//   window_bench LIST TEMPLATE SCRIPT

#include <sys/resource.h>

#include <Qsci/qsciscintilla.h>
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "gui/app/Unit1.h"
#include "gui/qt/ControlImpl.h"
#include "gui/vcl/Application.h"
#include "gui/vcl/FileDialogs.h"
#include "gui/vcl/SystemDialogs.h"

namespace {

using Clock = std::chrono::steady_clock;

long PeakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Lets the window handle what the click left for it and paints every window now.
void PaintAll() {
  QApplication::processEvents();
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->isVisible()) window->repaint();
  }
  QApplication::processEvents();
}

// Every file dialog confirms path; every error box is told on standard error and counted.
class TBenchDialogs final : public vindrel::ISystemDialogs {
 public:
  std::optional<vindrel::TFileDialogAnswer> RunFileDialog(
      const vindrel::TFileDialogRequest&) override {
    return vindrel::TFileDialogAnswer{path, 0};
  }
  void ShowErrorBox(const vindrel::TForm*, const std::string&, const std::string& text) override {
    std::fprintf(stderr, "window_bench: error box: %s\n", text.c_str());
    ++failures;
  }
  std::string path;
  int failures = 0;
};

TBenchDialogs g_dialogs;

// Clicks a button with the dialog answering path, and prints the step's figures.
template <class Button>
void Step(const char* name, Button& button, const std::string& path) {
  g_dialogs.path = path;
  const auto start = Clock::now();
  button.Click();
  PaintAll();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("%s %.4f %ld\n", name, seconds, PeakKiB());
  std::fflush(stdout);
}

double Milliseconds(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One key pressed and released in the editor, and the editor painted.
void Key(QsciScintilla* editor, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(editor, key, modifiers);
  QApplication::processEvents();
  editor->viewport()->repaint();
}

// Types a few letters at the caret and takes them back with Backspace; prints the mean
// milliseconds per key.
void TypeAt(const char* where, QsciScintilla* editor) {
  constexpr int kLetters = 10;
  const auto start = Clock::now();
  for (int i = 0; i < kLetters; ++i) Key(editor, Qt::Key_X);
  for (int i = 0; i < kLetters; ++i) Key(editor, Qt::Key_Backspace);
  std::printf("keys_%s %.2f %ld\n", where, Milliseconds(start) / (2 * kLetters), PeakKiB());
  std::fflush(stdout);
}

// Keys in the script: at its end (after Ctrl+End), in its middle and at its start.
void TouchUp(QsciScintilla* editor) {
  editor->setFocus();
  PaintAll();
  auto start = Clock::now();
  Key(editor, Qt::Key_End, Qt::ControlModifier);
  std::printf("ctrl_end %.2f %ld\n", Milliseconds(start), PeakKiB());
  TypeAt("end", editor);
  editor->setCursorPosition(editor->lines() / 2, 0);
  PaintAll();
  TypeAt("middle", editor);
  Key(editor, Qt::Key_Home, Qt::ControlModifier);
  TypeAt("start", editor);
}

// The script taken out of the editor and handed back through its lines in blocks of whole lines
// of about a mebibyte, as the generate appends each expanded block, until the editor has painted
// it. False if the editor then holds other bytes.
bool HandOver(vindrel::TMemo& script) {
  const std::string text = script.Text();
  constexpr std::size_t kBlock = std::size_t{1} << 20;
  const auto start = Clock::now();
  script.ClearLines();
  script.ExpectAppends(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t lf = text.find('\n', std::min(at + kBlock, text.size()) - 1);
    const std::size_t end = lf == std::string::npos ? text.size() : lf + 1;
    script.AppendWholeLines(std::string_view(text).substr(at, end - at));
    at = end;
  }
  script.Synchronize();
  PaintAll();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("handover %.4f %ld\n", seconds, PeakKiB());
  std::fflush(stdout);
  return script.Text() == text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: window_bench LIST TEMPLATE SCRIPT\n", stderr);
    return 2;
  }
  int qt_argc = 1;
  vindrel::TApplication application(qt_argc, argv, g_dialogs);
  application.SetTitle("Vindrel");
  vindrel::TForm1* form = nullptr;
  application.CreateForm(form);
  form->Show();
  PaintAll();
  std::printf("start 0 %ld\n", PeakKiB());

  Step("load", form->Button2, argv[1]);
  Step("template", form->Button3, argv[2]);
  Step("generate", form->Button4, "");
  Step("save", form->Button6, argv[3]);
  std::printf("lines %d %d\n", form->Lista.Table().RowCount() - 1, form->Skript.LineCount());
  TouchUp(static_cast<QsciScintilla*>(vindrel::WidgetOf(form->Skript)));
  if (!HandOver(form->Skript)) {
    std::fputs("window_bench: the script handed over again came out changed\n", stderr);
    return 1;
  }
  return g_dialogs.failures == 0 ? 0 : 1;
}
