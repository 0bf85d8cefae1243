// The window for an assistive technology to read, on a real X display: Form1 with the script
// editor `Skript` holding the text of SCRIPT, the caret at its start and the keyboard focus in
// it. Prints "ready" once the window is shown and runs until it is closed or killed.
//
//   reader_host SCRIPT             for tests/gui/reader/stand_in_reader.py
//   reader_host --road LIST TEMPLATE
//                                  the window empty, the keyboard focus on "Öppna listfil"; its
//                                  dialog and that of "Öppna skriptmall" answer LIST and
//                                  TEMPLATE. After each click, once the window is free again,
//                                  prints "free S" (S: the monotonic clock's seconds).
//   reader_host SCRIPT --select    measures instead, then ends: Ctrl+End, Ctrl+A and Shift+Up in
//                                  the script (each until painted), the peak resident memory
//                                  before and after, and the bytes another program then reads
//                                  from the primary selection (xclip); one "name value" a line.
#include <sys/resource.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "gui/qt/ControlImpl.h"
#include "support/WindowUnderTest.h"

using namespace vindrel;

namespace {

long PeakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// One key in the editor, until the editor has painted what it did; milliseconds.
double Key(QWidget* editor, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QElapsedTimer timer;
  timer.start();
  QTest::keyClick(editor, key, modifiers);
  QApplication::processEvents();
  static_cast<PlainEditor*>(editor)->viewport()->repaint();
  return double(timer.nsecsElapsed()) / 1e6;
}

int MeasureSelection(PlainEditor* editor) {
  std::printf("peak_before_kib %ld\n", PeakKiB());
  std::printf("ctrl_end_ms %.2f\n", Key(editor, Qt::Key_End, Qt::ControlModifier));
  std::printf("ctrl_a_ms %.2f\n", Key(editor, Qt::Key_A, Qt::ControlModifier));
  std::printf("shift_up_ms %.2f\n", Key(editor, Qt::Key_Up, Qt::ShiftModifier));
  std::printf("peak_after_select_kib %ld\n", PeakKiB());
  std::fflush(stdout);
  // Another program reads the primary selection while this one answers.
  QProcess reader;
  reader.start("sh", {"-c", "xclip -o -selection primary | wc -c"});
  QElapsedTimer timer;
  timer.start();
  while (reader.state() != QProcess::NotRunning && timer.elapsed() < 120000) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  std::printf("primary_bytes %s\n", reader.readAllStandardOutput().trimmed().constData());
  std::printf("primary_ms %lld\n", static_cast<long long>(timer.elapsed()));
  std::printf("peak_after_primary_kib %ld\n", PeakKiB());
  return 0;
}

// The road through the window as a reader's user takes it, the dialogs answered in their place.
int Road(TForm1& form, const char* list, const char* script_template) {
  test::ScriptedDialogs dialogs;
  dialogs.Confirm(list);
  dialogs.Confirm(script_template);
  for (TButton* button :
       {&form.Button2, &form.Button3, &form.Button4, &form.Button5, &form.Button6}) {
    // Connected after the form's own handling of the click, so called once it has ended.
    QObject::connect(static_cast<QPushButton*>(WidgetOf(*button)), &QPushButton::clicked, [] {
      const auto now = std::chrono::steady_clock::now().time_since_epoch();
      std::printf("free %.6f\n", std::chrono::duration<double>(now).count());
      std::fflush(stdout);
    });
  }
  WidgetOf(form)->activateWindow();
  WidgetOf(form.Button2)->setFocus();
  QApplication::processEvents();
  std::puts("ready");
  std::fflush(stdout);
  return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || (std::string(argv[1]) == "--road" && argc < 4)) {
    std::fputs("usage: reader_host SCRIPT [--select] | reader_host --road LIST TEMPLATE\n", stderr);
    return 2;
  }
  if (std::string(argv[1]) == "--road") {
    QApplication application(argc, argv);
    test::WindowUnderTest window;
    return Road(window.Form(), argv[2], argv[3]);
  }
  std::ifstream file(argv[1], std::ios::binary);
  const std::string script((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
  QApplication application(argc, argv);
  test::WindowUnderTest window;
  TForm1& form = window.Form();
  form.Skript.SetText(script);
  form.SynchronizeControls();
  PlainEditor* editor = test::Editor(form.Skript);
  WidgetOf(form)->activateWindow();
  editor->setFocus();
  editor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 0UL);
  QApplication::processEvents();
  if (argc > 2 && std::string(argv[2]) == "--select") return MeasureSelection(editor);
  std::puts("ready");
  std::fflush(stdout);
  return application.exec();
}
