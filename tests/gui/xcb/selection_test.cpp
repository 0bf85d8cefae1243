// The editor's selection on a real X display, as other programs meet it: the primary selection
// (what a middle click pastes elsewhere) and the clipboard, each read by xclip while the window
// answers. Run by run_on_xvfb.sh.
#include <QApplication>
#include <QClipboard>
#include <QProcess>
#include <QTest>
#include <fstream>
#include <string>

#include "support/WindowUnderTest.h"

using namespace vindrel;
using namespace vindrel::test;

namespace {

// The resident memory of the process now, in bytes.
long ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * 4096;
}

// What another program reads from a selection ("primary" or "clipboard"), the window answering
// meanwhile.
QByteArray ReadByAnotherProgram(const char* selection) {
  QProcess xclip;
  xclip.start("xclip", {"-o", "-selection", selection});
  if (!xclip.waitForStarted()) return "(xclip did not start)";
  QByteArray out;
  const bool done = QTest::qWaitFor(
      [&] {
        out += xclip.readAllStandardOutput();
        return xclip.state() == QProcess::NotRunning;
      },
      60000);
  if (!done) return "(xclip did not finish)";
  return out + xclip.readAllStandardOutput();
}

// Presses keys in the editor: each is a key with its modifiers.
void Press(QWidget* editor, const QList<QKeyCombination>& keys) {
  for (const QKeyCombination key : keys)
    QTest::keyClick(editor, key.key(), key.keyboardModifiers());
  QApplication::processEvents();
}

constexpr auto kShift = Qt::ShiftModifier;
constexpr auto kCtrl = Qt::ControlModifier;

}  // namespace

class SelectionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    if (!QGuiApplication::clipboard()->supportsSelection()) QSKIP("no primary selection here");
  }

  // Select all in a large text copies nothing: the text is read only when another program asks,
  // and then it gets exactly the bytes.
  void selectAllHandsTheTextOverOnlyWhenAsked() {
    WindowUnderTest window;
    std::string text;
    for (int i = 0; text.size() < (std::size_t{24} << 20); ++i) {
      text += "echo rad " + std::to_string(i) + " \xc3\xa5\xc3\xa4\xc3\xb6 \xe2\x82\xac\r\n";
    }
    window.Form().Skript.SetText(text);
    window.Form().SynchronizeControls();
    PlainEditor* editor = Editor(window.Form().Skript);
    editor->setFocus();
    QApplication::processEvents();
    const long before = ResidentBytes();
    Press(editor, {kCtrl | Qt::Key_A});
    const long grown = ResidentBytes() - before;
    QVERIFY(QGuiApplication::clipboard()->ownsSelection());
    QVERIFY2(grown < long(text.size() / 4),
             qPrintable(QString("select all took %1 MB more").arg(grown >> 20)));
    QCOMPARE(ReadByAnotherProgram("primary"), QByteArray::fromStdString(text));
  }

  // Shift with a movement key extends the selection from where it stands, and another program
  // reads the selection as it is then.
  void shiftWithAMoveExtendsTheSelection_data() {
    QTest::addColumn<QList<QKeyCombination>>("keys");
    QTest::addColumn<QByteArray>("selected");
    QTest::newRow("Shift+Down from the start")
        << QList<QKeyCombination>{kShift | Qt::Key_Down} << QByteArray("ab\xc3\xa5\r\n");
    QTest::newRow("Shift+Down twice, Shift+Up")
        << QList<QKeyCombination>{kShift | Qt::Key_Down, kShift | Qt::Key_Down, kShift | Qt::Key_Up}
        << QByteArray("ab\xc3\xa5\r\n");
    QTest::newRow("Shift+End, Shift+Left")
        << QList<QKeyCombination>{kShift | Qt::Key_End, kShift | Qt::Key_Left} << QByteArray("ab");
    QTest::newRow("Right, Shift+Right over a two-byte character")
        << QList<QKeyCombination>{Qt::Key_Right, Qt::Key_Right, kShift | Qt::Key_Right}
        << QByteArray("\xc3\xa5");
    QTest::newRow("Ctrl+Shift+End")
        << QList<QKeyCombination>{Qt::Key_Down, kCtrl | kShift | Qt::Key_End}
        << QByteArray("cd\r\nef");
    QTest::newRow("select all, then Shift+Down")
        << QList<QKeyCombination>{kCtrl | Qt::Key_A, kShift | Qt::Key_Down}
        << QByteArray("cd\r\nef");
    QTest::newRow("Ctrl+End, Shift+Up, Shift+Home")
        << QList<QKeyCombination>{kCtrl | Qt::Key_End, kShift | Qt::Key_Up, kShift | Qt::Key_Home}
        << QByteArray("cd\r\nef");
  }
  void shiftWithAMoveExtendsTheSelection() {
    QFETCH(QList<QKeyCombination>, keys);
    QFETCH(QByteArray, selected);
    WindowUnderTest window;
    window.Form().Skript.SetText("ab\xc3\xa5\r\ncd\r\nef");
    window.Form().SynchronizeControls();
    PlainEditor* editor = Editor(window.Form().Skript);
    editor->setFocus();
    Press(editor, keys);
    QCOMPARE(editor->selectedText().toUtf8(), selected);
    QCOMPARE(ReadByAnotherProgram("primary"), selected);
  }

  // Ctrl+C puts exactly the selected text on the clipboard, as UTF-8; Ctrl+X too, and takes it
  // out.
  void copyPutsTheSelectedBytesOnTheClipboard_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<QKeyCombination>>("keys");
    QTest::addColumn<QByteArray>("copied");
    QTest::addColumn<QByteArray>("left");
    const QByteArray utf8("\xc3\xa5 \xe2\x82\xac\r\nrad 2\r\n");
    QTest::newRow("all, Ctrl+C") << utf8
                                 << QList<QKeyCombination>{kCtrl | Qt::Key_A, kCtrl | Qt::Key_C}
                                 << utf8 << utf8;
    QTest::newRow("a line, Ctrl+C")
        << utf8 << QList<QKeyCombination>{kShift | Qt::Key_Down, kCtrl | Qt::Key_C}
        << QByteArray("\xc3\xa5 \xe2\x82\xac\r\n") << utf8;
    QTest::newRow("a line, Ctrl+X")
        << utf8 << QList<QKeyCombination>{kShift | Qt::Key_Down, kCtrl | Qt::Key_X}
        << QByteArray("\xc3\xa5 \xe2\x82\xac\r\n") << QByteArray("rad 2\r\n");
    // Windows-1252 bytes show as their characters; the clipboard carries those characters.
    QTest::newRow("Windows-1252, Ctrl+C")
        << QByteArray("\xe5\xe4\xf6 \x80\r\n")
        << QList<QKeyCombination>{kCtrl | Qt::Key_A, kCtrl | Qt::Key_C}
        << QByteArray("\xc3\xa5\xc3\xa4\xc3\xb6 \xe2\x82\xac\r\n")
        << QByteArray("\xe5\xe4\xf6 \x80\r\n");
  }
  void copyPutsTheSelectedBytesOnTheClipboard() {
    QFETCH(QByteArray, text);
    QFETCH(QList<QKeyCombination>, keys);
    QFETCH(QByteArray, copied);
    QFETCH(QByteArray, left);
    WindowUnderTest window;
    window.Form().Skript.SetText(text.toStdString());
    window.Form().SynchronizeControls();
    PlainEditor* editor = Editor(window.Form().Skript);
    editor->setFocus();
    Press(editor, keys);
    QCOMPARE(ReadByAnotherProgram("clipboard"), copied);
    QCOMPARE(QByteArray::fromStdString(editor->Bytes()), left);
  }
};

QTEST_MAIN(SelectionTest)
#include "selection_test.moc"
