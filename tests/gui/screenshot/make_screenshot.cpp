// Draws the README's picture: the window with a list loaded and a script generated, through
// the same buttons a user clicks, grabbed from the screen. Run under Xvfb (take_screenshot.sh).
// Usage: make_screenshot OUTPUT.png
#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <cstdio>

#include "gui/app/MainIcon.h"
#include "gui/qt/ControlImpl.h"
#include "support/TempDir.h"
#include "support/WindowUnderTest.h"

using namespace vindrel;
using namespace vindrel::test;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
    return 2;
  }
  QApplication app(argc, argv);
  TempDir dir;
  WindowUnderTest window;
  Application->SetIcon(MAINICON);
  TForm1& form = window.Form();
  ScriptedDialogs dialogs;
  dialogs.Confirm(dir.Write("personal.skv",
                            "anna;Anna Berg;Ekonomi\r\n"
                            "bengt;Bengt Åström;Lager\r\n"
                            "cecilia;Cecilia Öberg;Ekonomi\r\n"
                            "david;David Ek;IT\r\n"
                            "eva;Eva Lind;Försäljning\r\n"
                            "fredrik;Fredrik Nyström;Lager\r\n"
                            "gunilla;Gunilla Holm;IT\r\n"));
  dialogs.Confirm(dir.Write("konton.skt",
                            "net user [00] * /add /fullname:\"[01]\"\r\n"
                            "net localgroup [02] [00] /add\r\n"));
  form.Button2.Click();
  form.Button3.Click();
  form.Button4.Click();

  QWidget* w = WidgetOf(form);
  w->activateWindow();
  QTest::qWait(500);
  const QRect frame = w->frameGeometry();
  QPixmap picture = w->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
  if (picture.isNull()) picture = w->grab();
  if (!picture.save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
