// Start-up as main() does it: title, icon, Form1 as the main window, the message loop, and the
// exit code 0 once the window is closed (asking nothing, even with text in both editors).
#include <QApplication>
#include <QIcon>
#include <QTest>
#include <QTimer>

#include "gui/app/MainIcon.h"
#include "gui/app/Unit1.h"
#include "gui/qt/ControlImpl.h"
#include "gui/vcl/Application.h"

using namespace vindrel;

class StartupTest : public QObject {
  Q_OBJECT

 private slots:
  void runsUntilTheWindowIsClosed() {
    int argc = 1;
    char arg0[] = "vindrel";
    char* argv[] = {arg0, nullptr};
    TApplication application(argc, argv);
    application.Initialize();
    application.SetTitle("Vindrel");
    application.SetIcon(MAINICON);
    application.CreateForm(Form1);
    QCOMPARE(application.MainForm(), static_cast<TForm*>(Form1));

    bool shown_when_running = false;
    QTimer::singleShot(50, [&] {
      shown_when_running = Form1->Visible();
      Form1->SkriptMall.SetText("osparad mall");
      Form1->Skript.SetText("osparat skript");
      Form1->SynchronizeControls();
      Form1->Close();  // no question: the loop ends at once
    });
    QCOMPARE(application.Run(), 0);
    QVERIFY(shown_when_running);
    QVERIFY(!Form1->Visible());
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Vindrel"));
    const QIcon icon = QApplication::windowIcon();
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.pixmap(32, 32).size(), QSize(32, 32));
  }
};

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
