// The script editor's accessible text as an assistive technology reads it, asked directly
// through Qt's accessibility interfaces (the AT-SPI bridge passes the answers on as they are):
// offsets in characters, whatever the bytes; lines with their bounds; the caret and the
// selection; editing through the interface.
#include <QAccessible>
#include <QScreen>
#include <QTest>

#include "gui/qt/ControlImpl.h"
#include "support/StandInDialogs.h"
#include "support/WindowUnderTest.h"

using namespace vindrel;
using namespace vindrel::test;

namespace {

QAccessibleTextInterface* TextOf(PlainEditor* editor) {
  QAccessibleInterface* object = QAccessible::queryAccessibleInterface(editor);
  return object ? object->textInterface() : nullptr;
}

// "åäö€" take 2, 2, 2 and 3 bytes; the Windows-1252 text has the same characters in a byte each.
const QByteArray kUtf8("echo \xc3\xa5\xc3\xa4\xc3\xb6\r\nrad \xe2\x82\xac 2\r\n\r\nslut");
const QByteArray kCp1252("echo \xe5\xe4\xf6\r\nrad \x80 2\r\n\r\nslut");

// The scale the tests run at (QT_SCALE_FACTOR, 1 when unset).
int ExpectedRatio() {
  return qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
             ? qEnvironmentVariableIntValue("QT_SCALE_FACTOR")
             : 1;
}

}  // namespace

class EditorAccessibilityTest : public QObject {
  Q_OBJECT

 private slots:
  void theEditorIsEditableTextNamedByItsGroupBox() {
    WindowUnderTest window;
    for (auto [memo, name] : {std::pair{&window.Form().SkriptMall, "Skriptmall"},
                              std::pair{&window.Form().Skript, "Skript"}}) {
      QAccessibleInterface* object = QAccessible::queryAccessibleInterface(Editor(*memo));
      QVERIFY(object);
      QCOMPARE(object->role(), QAccessible::EditableText);
      QCOMPARE(object->text(QAccessible::Name), QString::fromUtf8(name));
      QVERIFY(object->textInterface());
      QVERIFY(object->editableTextInterface());
    }
  }

  // The line at an offset: its text with its line break, and its bounds in characters.
  void theLineAtAnOffset_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    for (const auto& [name, bytes] :
         {std::pair{"UTF-8", kUtf8}, std::pair{"Windows-1252", kCp1252}}) {
      const QString tag = QString::fromLatin1(name);
      QTest::newRow(qPrintable(tag + ", first line")) << bytes << 3 << "echo åäö\r\n" << 0 << 10;
      QTest::newRow(qPrintable(tag + ", at a line's end")) << bytes << 8 << "echo åäö\r\n"
                                                           << 0 << 10;
      QTest::newRow(qPrintable(tag + ", after the euro sign")) << bytes << 15 << "rad € 2\r\n"
                                                               << 10 << 19;
      QTest::newRow(qPrintable(tag + ", an empty line")) << bytes << 19 << "\r\n" << 19 << 21;
      QTest::newRow(qPrintable(tag + ", the last line")) << bytes << 23 << "slut" << 21 << 25;
      QTest::newRow(qPrintable(tag + ", the text's end")) << bytes << 25 << "slut" << 21 << 25;
    }
  }
  void theLineAtAnOffset() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, offset);
    QFETCH(QString, line);
    QFETCH(int, start);
    QFETCH(int, end);
    WindowUnderTest window;
    window.Form().Skript.SetText(bytes.toStdString());
    window.Form().SynchronizeControls();
    QAccessibleTextInterface* text = TextOf(Editor(window.Form().Skript));
    QVERIFY(text);
    QCOMPARE(text->characterCount(), 25);
    int from = -1, to = -1;
    QCOMPARE(text->textAtOffset(offset, QAccessible::LineBoundary, &from, &to), line);
    QCOMPARE(from, start);
    QCOMPARE(to, end);
    QCOMPARE(text->text(start, end), line);
  }

  void charactersWordsAndNeighbouringLines() {
    WindowUnderTest window;
    window.Form().Skript.SetText(kUtf8.toStdString());
    window.Form().SynchronizeControls();
    QAccessibleTextInterface* text = TextOf(Editor(window.Form().Skript));
    int from = -1, to = -1;
    QCOMPARE(text->textAtOffset(6, QAccessible::CharBoundary, &from, &to), QString("ä"));
    QCOMPARE(std::pair(from, to), std::pair(6, 7));
    QCOMPARE(text->textAtOffset(14, QAccessible::CharBoundary, &from, &to), QString("€"));
    QCOMPARE(std::pair(from, to), std::pair(14, 15));
    QCOMPARE(text->textAtOffset(6, QAccessible::WordBoundary, &from, &to), QString("åäö"));
    QCOMPARE(std::pair(from, to), std::pair(5, 8));
    QCOMPARE(text->textAfterOffset(3, QAccessible::LineBoundary, &from, &to),
             QString("rad € 2\r\n"));
    QCOMPARE(std::pair(from, to), std::pair(10, 19));
    QCOMPARE(text->textBeforeOffset(15, QAccessible::LineBoundary, &from, &to),
             QString("echo åäö\r\n"));
    QCOMPARE(std::pair(from, to), std::pair(0, 10));
    QCOMPARE(text->textBeforeOffset(3, QAccessible::LineBoundary, &from, &to), QString());
  }

  // The caret and the selection in characters, both ways.
  void caretAndSelectionInCharacters() {
    WindowUnderTest window;
    window.Form().Skript.SetText(kUtf8.toStdString());
    window.Form().SynchronizeControls();
    PlainEditor* editor = Editor(window.Form().Skript);
    QAccessibleTextInterface* text = TextOf(editor);
    editor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 20UL);  // after "rad €" (bytes)
    QCOMPARE(text->cursorPosition(), 15);
    text->setCursorPosition(7);
    QCOMPARE(editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), 9L);
    QCOMPARE(text->selectionCount(), 0);
    text->setSelection(0, 5, 14);
    QCOMPARE(editor->selectedText(), QString("åäö\r\nrad "));
    int from = -1, to = -1;
    text->selection(0, &from, &to);
    QCOMPARE(std::pair(from, to), std::pair(5, 14));
  }

  // The character index, once made, follows a new text handed over whole (a generated script)
  // and the user's typing.
  void aNewTextAndTypingAreCountedAnew() {
    WindowUnderTest window;
    window.Form().Skript.SetText("a\r\nb");
    window.Form().SynchronizeControls();
    PlainEditor* editor = Editor(window.Form().Skript);
    QAccessibleTextInterface* text = TextOf(editor);
    QCOMPARE(text->characterCount(), 4);
    window.Form().Skript.SetText(kUtf8.toStdString());
    window.Form().SynchronizeControls();
    QCOMPARE(text->characterCount(), 25);
    editor->setFocus();
    editor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 13UL);  // the second line's start
    QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString("ö"), Qt::NoModifier);
    int from = -1, to = -1;
    QCOMPARE(text->textAtOffset(text->cursorPosition(), QAccessible::LineBoundary, &from, &to),
             QString("örad € 2\r\n"));
    QCOMPARE(std::pair(from, to), std::pair(10, 20));
    QCOMPARE(text->cursorPosition(), 11);
    QCOMPARE(text->textAtOffset(24, QAccessible::LineBoundary, &from, &to), QString("slut"));
    QCOMPARE(std::pair(from, to), std::pair(22, 26));
  }

  // Where a character is drawn, in the screen's own pixels at any scale (QT_SCALE_FACTOR): its
  // rectangle has the height of the line scaled by the device pixel ratio, the point in its
  // middle leads back to it, and it lies inside the editor and the window, placed in the same
  // pixels.
  void characterPlacesInScreenPixels() {
    WindowUnderTest window;
    window.Form().Skript.SetText(kUtf8.toStdString());
    window.Form().SynchronizeControls();
    PlainEditor* editor = Editor(window.Form().Skript);
    QAccessibleTextInterface* text = TextOf(editor);
    const qreal ratio = editor->screen()->devicePixelRatio();
    QCOMPARE(ratio, qreal(ExpectedRatio()));
    const int line_height = int(editor->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL));
    for (int offset : {0, 5, 7, 14, 23}) {
      const QRect rect = text->characterRect(offset);
      QCOMPARE(rect.height(), int(line_height * ratio));
      QCOMPARE(text->offsetAtPoint(rect.center()), offset);
    }
    // The editor and the window are placed in the same pixels: each character lies inside both.
    const QRect whole = QAccessible::queryAccessibleInterface(editor)->rect();
    QCOMPARE(whole.size(), editor->size() * ratio);
    const QRect frame = QAccessible::queryAccessibleInterface(WidgetOf(window.Form()))->rect();
    for (int offset : {0, 23}) {
      QVERIFY(whole.contains(text->characterRect(offset)));
      QVERIFY(frame.contains(text->characterRect(offset)));
    }
  }

  void editingThroughTheInterface() {
    WindowUnderTest window;
    window.Form().Skript.SetText(kUtf8.toStdString());
    window.Form().SynchronizeControls();
    PlainEditor* editor = Editor(window.Form().Skript);
    QAccessibleEditableTextInterface* editable =
        QAccessible::queryAccessibleInterface(editor)->editableTextInterface();
    editable->replaceText(14, 15, QString("åå"));
    editable->insertText(25 + 1, QString("!"));
    editable->deleteText(0, 5);
    QCOMPARE(QByteArray::fromStdString(window.Form().Skript.Text()),
             QByteArray("\xc3\xa5\xc3\xa4\xc3\xb6\r\nrad \xc3\xa5\xc3\xa5 2\r\n\r\nslut!"));
  }

  // An assistive technology's insertion is input like any other: in a Windows-1252 text a
  // character the code page lacks is refused with its reason, and the text keeps its bytes.
  void editingThroughTheInterfaceIsRefusedWhereTheEncodingLacksACharacter() {
    WindowUnderTest window;
    window.Form().Skript.SetText(kCp1252.toStdString());
    window.Form().SynchronizeControls();
    PlainEditor* editor = Editor(window.Form().Skript);
    QAccessibleEditableTextInterface* editable =
        QAccessible::queryAccessibleInterface(editor)->editableTextInterface();
    CapturedErrorBoxes boxes;
    editable->insertText(0, QString::fromUtf8("\xe2\x86\x92"));  // "→"
    editable->replaceText(0, 4, QString::fromUtf8("\xc5\x82"));  // "ł"
    QCOMPARE(boxes.Boxes().size(), std::size_t(2));
    editable->insertText(0, QString::fromUtf8("\xc3\xa5"));  // "å" is in the code page
    QCOMPARE(QByteArray::fromStdString(window.Form().Skript.Text()), "\xe5" + kCp1252);
  }
};

QTEST_MAIN(EditorAccessibilityTest)
#include "editor_accessibility_test.moc"
