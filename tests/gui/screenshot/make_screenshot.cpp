// Draws the README's picture: the window with a list loaded and a script generated, through
// the same buttons a user clicks, grabbed from the screen. Run under Xvfb (take_screenshot.sh).
// With "dark", under a dark theme (Qt's Fusion style with a dark palette), as a desktop with a
// dark Qt theme shows it.
// Usage: make_screenshot OUTPUT.png [dark]
#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QStyleFactory>
#include <QTest>
#include <cstdio>
#include <cstring>

#include "gui/app/MainIcon.h"
#include "gui/qt/ControlImpl.h"
#include "support/DarkPalette.h"
#include "support/TempDir.h"
#include "support/WindowUnderTest.h"

using namespace vindrel;
using namespace vindrel::test;

int main(int argc, char** argv) {
  if (argc != 2 && !(argc == 3 && std::strcmp(argv[2], "dark") == 0)) {
    std::fprintf(stderr, "usage: %s OUTPUT.png [dark]\n", argv[0]);
    return 2;
  }
  QApplication app(argc, argv);
  if (argc == 3) {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(DarkPalette());
  }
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
