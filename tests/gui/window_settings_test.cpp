// The window as its definition sets it up: frame, size, place, controls, captions, tab order,
// the grid's and editors' settings, and the four file dialogs.
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include "gui/qt/ControlImpl.h"
#include "support/WindowUnderTest.h"

using namespace vindrel;
using namespace vindrel::test;

namespace {

// As a QByteArray, so that a failed QCOMPARE can print the text.
QByteArray B(const std::string& s) {
  return QByteArray::fromStdString(s);
}

// The named control a widget belongs to (the widget itself or the nearest named ancestor).
QString ControlName(QWidget* w) {
  while (w && w->objectName().isEmpty()) w = w->parentWidget();
  // A null widget, as when nothing has the focus, gives an empty name, and so does a chain of
  // parents without any name.
  return w ? w->objectName() : QString();
}

}  // namespace

// Compares a freshly built window with literal values, so a deliberate change to the window's
// definition needs the same change here. Each test, and each data row, makes its own
// WindowUnderTest, so text or focus left by one does not reach the next.
class WindowSettingsTest : public QObject {
  Q_OBJECT

 private slots:
  void frameIsFixedWithoutMaximiseBox() {
    WindowUnderTest window;
    QWidget* w = WidgetOf(window.Form());
    QCOMPARE(w->windowTitle(), QStringLiteral("Vindrel"));
    QCOMPARE(w->size(), QSize(593, 369));
    // Equal minimum and maximum sizes are what keep the window from being resized.
    QCOMPARE(w->minimumSize(), QSize(593, 369));
    QCOMPARE(w->maximumSize(), QSize(593, 369));
    const Qt::WindowFlags flags = w->windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QCOMPARE(w->font().pixelSize(), 11);
    // The window's ground has the colour of its buttons. Both roles are read from the palette, so
    // no particular theme is assumed.
    QCOMPARE(w->palette().color(QPalette::Window), w->palette().color(QPalette::Button));
  }

  void centredOnThePrimaryScreenByItsOuterSize() {
    WindowUnderTest window;
    QWidget* w = WidgetOf(window.Form());
    QTest::qWait(10);  // the second placement, once the frame is known
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // frameGeometry() includes the title bar and borders the window manager adds, which size()
    // leaves out.
    const QRect outer = w->frameGeometry();
    // Measured from the screen's own corner, as the primary screen need not start at 0. With a
    // screen 800 wide and an outer width of 593, (800 - 593) / 2 gives 103; on a screen 500 wide
    // the result would be negative, and max holds the window at the left edge.
    QCOMPARE(outer.left() - screen.left(), std::max(0, (screen.width() - outer.width()) / 2));
    QCOMPARE(outer.top() - screen.top(), std::max(0, (screen.height() - outer.height()) / 2));
  }

  void controlsStandWhereDefined_data() {
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    // Adds one row named after the control. The rectangle is relative to the parent, and the
    // caption is compared only for buttons and group boxes, so other controls may leave it out.
    auto row = [](const char* name, const char* parent, QRect r, const char* caption = "") {
      QTest::newRow(name) << QString::fromLatin1(parent) << r << QString::fromUtf8(caption);
    };
    row("GroupBox1", "Form1", {8, 8, 265, 353}, "Lista");
    row("Button2", "GroupBox1", {8, 16, 89, 21}, "Öppna listfil");
    row("Bevel2", "GroupBox1", {104, 16, 153, 21});
    // One pixel inside Bevel2 on each side: 104 + 1, 16 + 1, 153 - 2 and 21 - 2. Change the two
    // rows together.
    row("Gauge2", "GroupBox1", {105, 17, 151, 19});
    row("Lista", "GroupBox1", {8, 40, 249, 305});
    row("GroupBox2", "Form1", {280, 8, 305, 113}, "Skriptmall");
    row("Button3", "GroupBox2", {8, 16, 89, 21}, "Öppna skriptmall");
    row("Button5", "GroupBox2", {208, 16, 89, 21}, "Spara skriptmall");
    row("SkriptMall", "GroupBox2", {8, 40, 289, 65});
    row("GroupBox3", "Form1", {280, 128, 305, 233}, "Skript");
    row("Button4", "GroupBox3", {8, 16, 89, 21}, "Generera skript");
    row("Button6", "GroupBox3", {208, 16, 89, 21}, "Spara skript");
    row("Bevel1", "GroupBox3", {104, 16, 97, 21});
    // The same inset within Bevel1: a width of 97 - 2 = 95 and a height of 21 - 2 = 19.
    row("Gauge1", "GroupBox3", {105, 17, 95, 19});
    row("Skript", "GroupBox3", {8, 40, 289, 185});
  }

  void controlsStandWhereDefined() {
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    WindowUnderTest window;
    QWidget* form = WidgetOf(window.Form());
    // The row's name is also the control's object name, and findChild searches all levels below
    // the form.
    auto* w = form->findChild<QWidget*>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(w);
    // Checks the direct parent, so an unnamed widget put in between would fail here, and would
    // also shift what the geometry is relative to.
    QCOMPARE(w->parentWidget()->objectName(), parent);
    QCOMPARE(w->geometry(), geometry);
    QVERIFY(w->isVisible());
    QVERIFY(w->toolTip().isEmpty());
    // QFontInfo tells the size of the font actually used, whereas QFont::pixelSize() gives -1 for
    // a font set in points.
    QCOMPARE(QFontInfo(w->font()).pixelSize(), 11);  // the window's font, everywhere
    if (auto* button = qobject_cast<QPushButton*>(w)) QCOMPARE(button->text(), caption);
    if (auto* box = qobject_cast<QGroupBox*>(w)) QCOMPARE(box->title(), caption);
  }

  // Tab moves Button2, Lista, Button3, Button5, SkriptMall, Button4, Button6, Skript and round.
  void tabMovesInTheDefinedOrder() {
    WindowUnderTest window;
    QWidget* form = WidgetOf(window.Form());
    form->activateWindow();
    // QApplication::focusWidget() is null while no window of the program is active, so the window
    // must be active before focus is followed.
    QVERIFY(QTest::qWaitForWindowActive(form));
    WidgetOf(window.Form().Button2)->setFocus();
    QStringList visited{ControlName(QApplication::focusWidget())};
    // Eight steps through eight controls give nine names with the starting one, and the last must
    // be Button2 again.
    for (int i = 0; i < 8; ++i) {
      // The key goes to whichever widget has the focus now, as a real key press would, so both
      // editors must pass Tab on.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      visited << ControlName(QApplication::focusWidget());
    }
    QCOMPARE(visited, (QStringList{"Button2", "Lista", "Button3", "Button5", "SkriptMall",
                                   "Button4", "Button6", "Skript", "Button2"}));
    QCOMPARE(B(window.Form().SkriptMall.Text()), QByteArray());  // no tab was typed
  }

  void hintIsKeptButNoTooltipShows() {
    WindowUnderTest window;
    QCOMPARE(B(window.Form().Button2.Hint()),
             QByteArray("Öppna en semikolonseparerad fil från t.ex. Excel"));
    // findChildren goes through all levels, so unnamed inner widgets such as viewports and scroll
    // bars are checked too.
    for (QWidget* w : WidgetOf(window.Form())->findChildren<QWidget*>()) {
      QVERIFY2(w->toolTip().isEmpty(), qPrintable(w->objectName()));
    }
  }

  void gridIsSetUpAsDefined() {
    WindowUnderTest window;
    QTableView* view = GridView(window.Form().Lista);
    // The vertical header is hidden, yet its section size still decides the height of the rows.
    QCOMPARE(view->verticalHeader()->defaultSectionSize(), 16);
    QCOMPARE(view->rowHeight(0), 16);
    QCOMPARE(view->horizontalHeader()->height(), 16);
    QCOMPARE(view->columnWidth(0), 64);
    QVERIFY(view->showGrid());
    QVERIFY(view->verticalHeader()->isHidden());     // no fixed columns
    QVERIFY(!view->horizontalHeader()->isHidden());  // the fixed header row
    QCOMPARE(view->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(view->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(view->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    QVERIFY(view->verticalScrollBar()->hasTracking());
    // The model refuses editing as well, so cells would stay read-only even if the view's edit
    // triggers were changed.
    QVERIFY(!(view->model()->flags(view->model()->index(0, 0)) & Qt::ItemIsEditable));
    // ColCount 1, RowCount 2: one empty header cell over one empty data row.
    const ShownGrid shown = Shown(window.Form().Lista);
    // One blank cell, not an empty list: Shown() gives an empty list only when the header is
    // hidden or has no columns.
    QCOMPARE(shown.header, (std::vector<std::string>{""}));
    QCOMPARE(shown.rows, (std::vector<std::vector<std::string>>{{""}}));
  }

  void editorsArePlainTextBoxes() {
    WindowUnderTest window;
    // Both editors must have the same settings, so one loop serves the template and the script.
    for (TMemo* memo : {&window.Form().SkriptMall, &window.Form().Skript}) {
      PlainEditor* editor = Editor(*memo);
      for (int margin = 0; margin < 5; ++margin) QCOMPARE(editor->marginWidth(margin), 0);
      QCOMPARE(editor->wrapMode(), QsciScintilla::WrapNone);
      // With this mode the Enter key inserts \r\n.
      QCOMPARE(editor->eolMode(), QsciScintilla::EolWindows);
      QCOMPARE(editor->folding(), QsciScintilla::NoFoldStyle);
      QVERIFY(editor->lexer() == nullptr);
      QCOMPARE(editor->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
      QCOMPARE(editor->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
      // The policy says only what should happen; isVisible() also needs the window to be shown,
      // which WindowUnderTest has done.
      QVERIFY(editor->verticalScrollBar()->isVisible());
      QVERIFY(!editor->isReadOnly());
      QCOMPARE(QFontInfo(editor->font()).pixelSize(), 11);
      // An empty memo counts no lines, even though an editor widget always displays at least one.
      QCOMPARE(memo->LineCount(), 0);
    }
  }

  // A bevel is a lowered box: shadow along the top and left, highlight along the bottom and
  // right; its gauge lies one pixel inside it.
  void bevelsAreLoweredBoxes() {
    WindowUnderTest window;
    for (TBevel* bevel : {&window.Form().Bevel1, &window.Form().Bevel2}) {
      QWidget* w = WidgetOf(*bevel);
      // grab() paints the widget and its children. The gauge is a sibling in the same group box,
      // so it does not cover the bevel in this picture.
      const QImage image = w->grab().toImage();
      // The expected colours come from the widget's own palette, so the test does not depend on
      // the theme.
      const QRgb shadow = w->palette().color(QPalette::Dark).rgb();
      const QRgb highlight = w->palette().color(QPalette::Light).rgb();
      // The last column and row: for Bevel2, 153 by 21, these are 152 and 20.
      const int r = image.width() - 1, b = image.height() - 1;
      // The loops leave out the top right and bottom left corners, where shadow and highlight
      // meet, so either colour may stand there. The top left must be shadow and the bottom right
      // highlight.
      for (int x = 0; x < r; ++x) QCOMPARE(image.pixel(x, 0), shadow);
      for (int y = 0; y < b; ++y) QCOMPARE(image.pixel(0, y), shadow);
      for (int x = 1; x <= r; ++x) QCOMPARE(image.pixel(x, b), highlight);
      for (int y = 1; y <= b; ++y) QCOMPARE(image.pixel(r, y), highlight);
    }
  }

  void gaugesStartAtZero() {
    WindowUnderTest window;
    for (TGauge* gauge : {&window.Form().Gauge1, &window.Form().Gauge2}) {
      QCOMPARE(gauge->Model().MinValue(), 0);
      QCOMPARE(gauge->Model().MaxValue(), 100);
      QCOMPARE(gauge->Model().Progress(), 0);
      // Without a focus policy the gauges stay out of the Tab order checked above.
      QCOMPARE(GaugeView(*gauge)->focusPolicy(), Qt::NoFocus);
    }
  }

  void fileDialogsAreSetUpAsDefined_data() {
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("defaultExt");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<unsigned>("options");
    const unsigned open = ofHideReadOnly | ofEnableSizing;
    // The save dialogs differ from the open ones in one option, the question before an existing
    // file is overwritten.
    const unsigned save = ofOverwritePrompt | ofHideReadOnly | ofEnableSizing;
    // Each row is named after its dialog, since the test finds the dialog by that name.
    QTest::newRow("OpenDialog1") << false << "Öppna listfil"
                                 << "Semikolonavgränsad fil (*.skv)"
                                 << "*.skv"
                                 << "*.skv"
                                 << "" << open;
    QTest::newRow("OpenDialog2") << false << "Öppna skriptmall"
                                 << "Skriptmall (*.skt)"
                                 << "*.skt"
                                 << "*.skt"
                                 << "" << open;
    // The only dialog of the four that starts with a file name filled in.
    QTest::newRow("SaveDialog1") << true << "Spara skriptmall"
                                 << "Skriptmall (*.skt)"
                                 << "*.skt"
                                 << "*.skt"
                                 << "Skript.skt" << save;
    QTest::newRow("SaveDialog2") << true << "Spara skript"
                                 << "Skript (*.bat)"
                                 << "*.bat"
                                 << "*.bat"
                                 << "" << save;
  }

  void fileDialogsAreSetUpAsDefined() {
    QFETCH(bool, save);
    QFETCH(QString, title);
    QFETCH(QString, description);
    QFETCH(QString, pattern);
    QFETCH(QString, defaultExt);
    QFETCH(QString, fileName);
    QFETCH(unsigned, options);
    WindowUnderTest window;
    TForm1& form = window.Form();
    const std::string tag = QTest::currentDataTag();
    const TFileDialog* dialogs[] = {&form.OpenDialog1, &form.OpenDialog2, &form.SaveDialog1,
                                    &form.SaveDialog2};
    const TFileDialog* dialog = nullptr;
    for (const TFileDialog* d : dialogs) {
      // The four names differ, so at most one dialog matches and the loop needs no break.
      if (d->Name() == tag) dialog = d;
    }
    // A row name that fits no dialog leaves the pointer null; QVERIFY returns from the test here,
    // before it is used.
    QVERIFY(dialog);
    // The test reads the request without showing a dialog, so no ScriptedDialogs is needed.
    const TFileDialogRequest request = dialog->Request();
    QCOMPARE(request.save, save);
    QCOMPARE(QString::fromStdString(request.title), title);
    // Must come before filters[0] is read: on a mismatch QCOMPARE leaves the test, so an empty
    // list is not indexed.
    QCOMPARE(request.filters.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(request.filters[0].description), description);
    QCOMPARE(QString::fromStdString(request.filters[0].pattern), pattern);
    QCOMPARE(request.filter_index, 0);
    QCOMPARE(QString::fromStdString(request.default_ext), defaultExt);
    QCOMPARE(QString::fromStdString(request.file_name), fileName);
    QCOMPARE(request.options, options);
  }
};

QTEST_MAIN(WindowSettingsTest)
#include "window_settings_test.moc"
