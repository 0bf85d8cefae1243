// A failure that leaves a click handler: caught where the click is delivered and shown in the
// error box with the "." rule; EAbort shows nothing; the window goes on.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <new>

#include "core/base/Errors.h"
#include "gui/qt/ControlImpl.h"
#include "support/WindowUnderTest.h"

using namespace vindrel;
using namespace vindrel::test;

namespace {

// What the box showed, read while it was open.
struct SeenBox {
  bool seen = false;
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
  bool window_blocked = false;
  QWidget* owner = nullptr;
  QPoint centre;
};

}  // namespace

class ErrorBoxTest : public QObject {
  Q_OBJECT

 private slots:
  void theRealBoxOnce() {
    WindowUnderTest window;
    TForm1& form = window.Form();
    form.Button4.OnClick = [](TControl*) { throw EInOutError(io::kFileNotFound); };
    SeenBox seen;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || seen.seen) return;
      seen.seen = true;
      seen.title = box->windowTitle();
      seen.text = box->text();
      seen.icon = box->icon();
      for (QAbstractButton* b : box->buttons()) seen.buttons << b->text();
      // Modal over the whole application: the window takes no input while it is open.
      seen.window_blocked = box->windowModality() == Qt::ApplicationModal;
      seen.owner = box->parentWidget();
      seen.centre = box->geometry().center();
      box->button(QMessageBox::Ok)->click();
    });
    poll.start(20);
    // Away from the screen's centre: the box is centred on its owner, the window.
    QWidget* main = WidgetOf(form);
    main->move(40, 30);
    QTRY_COMPARE(main->pos(), QPoint(40, 30));
    // Another window active, as just after a file dialog has closed under a window manager: the
    // box is still the main window's.
    QWidget other;
    other.show();
    other.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &other);

    WidgetOf(form.Button4)->setFocus();
    static_cast<QPushButton*>(WidgetOf(form.Button4))->click();  // as the user clicks

    QVERIFY(seen.seen);
    QCOMPARE(seen.title, QStringLiteral("Vindrel"));
    QCOMPARE(seen.text, QStringLiteral("File not found."));
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.buttons, QStringList{QStringLiteral("OK")});
    QVERIFY(seen.window_blocked);
    QCOMPARE(seen.owner, main);
    QVERIFY2((seen.centre - main->geometry().center()).manhattanLength() <= 2,
             qPrintable(QStringLiteral("box centred at %1,%2, window at %3,%4")
                            .arg(seen.centre.x())
                            .arg(seen.centre.y())
                            .arg(main->geometry().center().x())
                            .arg(main->geometry().center().y())));
    QVERIFY(window.Form().Visible());  // the window goes on
  }

  void whatTheBoxShows_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("shown");  // "-" for no box
    QTest::newRow("a dot is added")
        << 0 << QByteArray("File not found") << QByteArray("File not found.");
    QTest::newRow("no second dot") << 0 << QByteArray("Done.") << QByteArray("Done.");
    QTest::newRow("none after a parenthesis") << 0 << QByteArray("List index out of bounds (-1)")
                                              << QByteArray("List index out of bounds (-1)");
    QTest::newRow("none after !") << 0 << QByteArray("Stop!") << QByteArray("Stop!");
    QTest::newRow("none after a space") << 0 << QByteArray("trailing ") << QByteArray("trailing ");
    QTest::newRow("after a quote") << 0 << QByteArray("'[' is not a valid integer value")
                                   << QByteArray("'[' is not a valid integer value.");
    QTest::newRow("empty message, empty box") << 0 << QByteArray("") << QByteArray("");
    QTest::newRow("after a high byte") << 0 << QByteArray("\xe5") << QByteArray("\xe5.");
    QTest::newRow("EAbort is silent") << 1 << QByteArray() << QByteArray("-");
    QTest::newRow("out of memory") << 2 << QByteArray() << QByteArray("Out of memory.");
  }

  void whatTheBoxShows() {
    QFETCH(int, kind);
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, shown);
    WindowUnderTest window;
    CapturedErrorBoxes boxes;
    const std::string text = message.toStdString();
    window.Form().Button6.OnClick = [&](TControl*) {
      if (kind == 0) throw Exception(text);
      if (kind == 1) throw EAbort();
      throw std::bad_alloc();
    };
    window.Form().Button6.Click();
    if (shown == "-") {
      QVERIFY(boxes.Boxes().empty());
    } else {
      QCOMPARE(boxes.Boxes().size(), std::size_t(1));
      QCOMPARE(QByteArray::fromStdString(boxes.Boxes()[0].first), QByteArray("Vindrel"));
      QCOMPARE(QByteArray::fromStdString(boxes.Boxes()[0].second), shown);
    }
  }
};

QTEST_MAIN(ErrorBoxTest)
#include "error_box_test.moc"
