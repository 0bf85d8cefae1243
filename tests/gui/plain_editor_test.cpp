// The editor behind TMemo as a user meets it on a big script: the held copy of the text follows
// every edit (typing, undo, redo), and an input method sees only the caret's line.
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPalette>
#include <QTest>
#include <algorithm>
#include <cstdlib>

#include "support/DarkPalette.h"
#include "support/WindowUnderTest.h"

using namespace vindrel;
using namespace vindrel::test;

namespace {

using Sci = QsciScintillaBase;

QByteArray B(const std::string& s) {
  return QByteArray::fromStdString(s);
}

// How far apart two colours are: the largest difference of a channel.
int Distance(QColor a, QColor b) {
  return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                   std::abs(a.blue() - b.blue())});
}

// Presses keys in the editor: a letter types itself, '\n' is Enter, '\b' Backspace, 'Z' Ctrl+Z
// (undo), 'Y' Ctrl+Y (redo).
void Press(QWidget* editor, const QString& keys) {
  for (const QChar key : keys) {
    if (key == u'\n') {
      QTest::keyClick(editor, Qt::Key_Return);
    } else if (key == u'\b') {
      QTest::keyClick(editor, Qt::Key_Backspace);
    } else if (key == u'Z' || key == u'Y') {
      QTest::keyClick(editor, key.toLatin1(), Qt::ControlModifier);
    } else {
      QTest::keyClick(editor, key.toLatin1());
    }
  }
}

}  // namespace

class PlainEditorTest : public QObject {
  Q_OBJECT

 private slots:
  // The lines are read (the copy is taken), the user edits, and the lines read next are the
  // edited ones: no edit leaves a stale copy behind.
  void editsAfterAReadAreSeen_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("typed letter") << ""
                                  << "x" << QByteArray("xab\r\ncd");
    QTest::newRow("Enter") << ""
                           << "\n"
                           << QByteArray("\r\nab\r\ncd");
    QTest::newRow("Backspace") << "x"
                               << "\b" << QByteArray("ab\r\ncd");
    QTest::newRow("undo") << "x"
                          << "Z" << QByteArray("ab\r\ncd");
    QTest::newRow("undo past the text handed over") << ""
                                                    << "Z" << QByteArray("ab\r\ncd");
    QTest::newRow("redo") << "xZ"
                          << "Y" << QByteArray("xab\r\ncd");
    QTest::newRow("second edit after a second read") << "x"
                                                     << "y" << QByteArray("xyab\r\ncd");
  }

  void editsAfterAReadAreSeen() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QByteArray, text);
    TMemo memo(nullptr, "Memo");
    PlainEditor* editor = Editor(memo);
    editor->SetBytes("ab\r\ncd");
    Press(editor, before);
    QCOMPARE(memo.LineCount(), 2);  // the copy is taken here
    Press(editor, after);
    QCOMPARE(B(memo.Text()), text);
    QCOMPARE(B(editor->Bytes()), text);
  }

  // A text handed over in pieces shows as the same text handed over whole: as UTF-8 while every
  // piece is UTF-8, and all of it as Windows-1252 once a piece is not, whichever piece that is.
  void aTextInPiecesShowsAsItWouldWhole_data() {
    QTest::addColumn<QByteArrayList>("pieces");
    QTest::addColumn<bool>("windows1252");
    QTest::newRow("utf-8") << QByteArrayList{"s\xc3\xa5\r\n", "\xe2\x82\xac\r\n"} << false;
    QTest::newRow("windows-1252 first") << QByteArrayList{"s\xe5\r\n", "\xc3\xa5\r\n"} << true;
    QTest::newRow("windows-1252 after utf-8")
        << QByteArrayList{"s\xc3\xa5\r\n", "x\r\n", "\x80\r\n", "\xc3\xa5\r\n"} << true;
  }

  void aTextInPiecesShowsAsItWouldWhole() {
    QFETCH(QByteArrayList, pieces);
    QFETCH(bool, windows1252);
    const QByteArray whole = pieces.join();
    TMemo in_pieces(nullptr, "InPieces");
    TMemo at_once(nullptr, "AtOnce");
    PlainEditor* editor = Editor(in_pieces);
    editor->SetBytes("old text");
    editor->BeginBytes(std::size_t(whole.size()), pieces.first().toStdString());
    for (const QByteArray& piece : pieces) editor->AppendBytes(piece.toStdString());
    editor->EndBytes();
    Editor(at_once)->SetBytes(whole.toStdString());
    QCOMPARE(editor->ShowsWindows1252(), windows1252);
    QCOMPARE(editor->text(), Editor(at_once)->text());
    QCOMPARE(B(editor->Bytes()), whole);
    QCOMPARE(editor->BytesInPlace().has_value(), !windows1252);
    // Handed over, not typed: nothing to undo.
    QVERIFY(!editor->isUndoAvailable());
  }

  // A text handed over goes into a document whose positions fit it: 32-bit ones for one under a
  // gigabyte, also after a text that needed 64-bit ones. A new document keeps the old one's
  // code page, tab width and line ends.
  void aTextGetsADocumentWithPositionsToFitIt() {
    TMemo memo(nullptr, "Memo");
    PlainEditor* editor = Editor(memo);
    QCOMPARE(editor->SendScintilla(Sci::SCI_GETDOCUMENTOPTIONS),
             long{Sci::SC_DOCUMENTOPTION_STYLES_NONE});
    // As a text of several gigabytes would have left it.
    const long large = editor->SendScintilla(
        Sci::SCI_CREATEDOCUMENT, 0UL,
        long{Sci::SC_DOCUMENTOPTION_STYLES_NONE | Sci::SC_DOCUMENTOPTION_TEXT_LARGE});
    editor->SendScintilla(Sci::SCI_SETDOCPOINTER, 0UL, large);
    editor->SendScintilla(Sci::SCI_RELEASEDOCUMENT, 0UL, large);
    editor->SendScintilla(Sci::SCI_SETCODEPAGE, long{Sci::SC_CP_UTF8});
    editor->SendScintilla(Sci::SCI_SETTABWIDTH, 3L);
    editor->SetBytes("s\xc3\xa5\r\n\tx");
    QCOMPARE(editor->SendScintilla(Sci::SCI_GETDOCUMENTOPTIONS),
             long{Sci::SC_DOCUMENTOPTION_STYLES_NONE});
    QCOMPARE(editor->SendScintilla(Sci::SCI_GETCODEPAGE), long{Sci::SC_CP_UTF8});
    QCOMPARE(editor->SendScintilla(Sci::SCI_GETTABWIDTH), 3L);
    QCOMPARE(editor->text(), QString::fromUtf8("s\xc3\xa5\r\n\tx"));
    QCOMPARE(B(memo.Text()), QByteArray("s\xc3\xa5\r\n\tx"));
    editor->setFocus();
    editor->SendScintilla(Sci::SCI_DOCUMENTEND);
    Press(editor, "\n");
    QCOMPARE(B(memo.Text()), QByteArray("s\xc3\xa5\r\n\tx\r\n"));
  }

  // Alt with a character key is an accelerator of the window, never typing; Ctrl+Alt (AltGr on
  // Windows keyboards) and Alt with a key that types nothing (Alt+Backspace: undo) work as usual.
  void altWithACharacterTypesNothing_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("a") << int(Qt::Key_A) << 0 << "a" << QByteArray("ab");
    QTest::newRow("Alt+a") << int(Qt::Key_A) << int(Qt::AltModifier) << "a" << QByteArray("b");
    QTest::newRow("Alt+Shift+a") << int(Qt::Key_A) << int(Qt::AltModifier | Qt::ShiftModifier)
                                 << "A" << QByteArray("b");
    QTest::newRow("Alt+1") << int(Qt::Key_1) << int(Qt::AltModifier) << "1" << QByteArray("b");
    QTest::newRow("Alt+space") << int(Qt::Key_Space) << int(Qt::AltModifier) << " "
                               << QByteArray("b");
    QTest::newRow("Ctrl+Alt+e (AltGr)")
        << int(Qt::Key_E) << int(Qt::ControlModifier | Qt::AltModifier) << QString(QChar(0x20AC))
        << QByteArray(
               "\xe2\x82\xac"
               "b");
    QTest::newRow("Alt+Backspace (undo)")
        << int(Qt::Key_Backspace) << int(Qt::AltModifier) << "\b" << QByteArray("");
  }

  void altWithACharacterTypesNothing() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    TMemo memo(nullptr, "Memo");
    PlainEditor* editor = Editor(memo);
    QTest::keyClick(editor, Qt::Key_B);  // one step to undo
    editor->setCursorPosition(0, 0);
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::KeyboardModifiers(modifiers), text);
    QApplication::sendEvent(editor, &press);
    QApplication::sendEvent(editor, &release);
    QCOMPARE(B(memo.Text()), bytes);
  }

  // The editors draw in the palette's colours, as every other control does: the ground in Base,
  // the text in Text, whether the palette was there before the window or came after it.
  void editorsDrawInThePalettesColours_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("before");
    QTest::newRow("default palette") << false << true;
    QTest::newRow("dark palette before the window") << true << true;
    QTest::newRow("dark palette after the window") << true << false;
  }

  void editorsDrawInThePalettesColours() {
    QFETCH(bool, dark);
    QFETCH(bool, before);
    const QPalette original = QApplication::palette();
    const QPalette palette = dark ? DarkPalette() : original;
    if (before) QApplication::setPalette(palette);
    {
      WindowUnderTest window;
      if (!before) QApplication::setPalette(palette);
      QApplication::processEvents();  // the change reaches the widgets through the event loop
      for (TMemo* memo : {&window.Form().SkriptMall, &window.Form().Skript}) {
        memo->SetText("WWWW MMMM\r\n#### @@@@\r\n");
        memo->Synchronize();
        const QImage image = Editor(*memo)->viewport()->grab().toImage();
        const QColor base = palette.color(QPalette::Base);
        const QColor text = palette.color(QPalette::Text);
        QCOMPARE(image.pixelColor(image.width() - 2, image.height() - 2), base);
        // The text: the pixel furthest from the ground is the text colour (anti-aliasing aside).
        QColor strongest = base;
        for (int y = 0; y < image.height(); ++y) {
          for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (Distance(c, base) > Distance(strongest, base)) strongest = c;
          }
        }
        QVERIFY2(Distance(strongest, text) <= 24,
                 qPrintable(QStringLiteral("text drawn in %1, palette's text %2")
                                .arg(strongest.name(), text.name())));
      }
    }
    QApplication::setPalette(original);
  }

  // An input method is told about the caret's line, never the whole text: the line's text, and
  // the caret and the anchor within it in UTF-16 units.
  void inputMethodSeesTheCaretsLine() {
    TMemo memo(nullptr, "Memo");
    PlainEditor* editor = Editor(memo);
    editor->SetBytes(
        "first\r\nk\xc3\xb6p \xe2\x82\xac"
        "5 nu\r\nlast\r\n");
    editor->setSelection(1, 5, 1, 8);  // anchor after "köp €", caret after "köp €5 n"
    const auto query = [&](Qt::InputMethodQuery q) { return editor->inputMethodQuery(q); };
    QCOMPARE(query(Qt::ImSurroundingText).toString(), QString::fromUtf8("köp €5 nu"));
    QCOMPARE(query(Qt::ImCursorPosition).toInt(), 8);
    QCOMPARE(query(Qt::ImAnchorPosition).toInt(), 5);
    QCOMPARE(query(Qt::ImTextBeforeCursor).toString(), QString::fromUtf8("köp €5 n"));
    QCOMPARE(query(Qt::ImTextAfterCursor).toString(), QString::fromUtf8("u"));
  }

  // On a very long line the input method sees a stretch around the caret, cut at whole
  // characters.
  void inputMethodSeesAStretchOfALongLine() {
    TMemo memo(nullptr, "Memo");
    PlainEditor* editor = Editor(memo);
    std::string line;
    for (int i = 0; i < 100000; ++i) line += "\xc3\xa5";  // "å", two bytes
    editor->SetBytes(line);
    editor->setCursorPosition(0, 50000);
    const QString around = editor->inputMethodQuery(Qt::ImSurroundingText).toString();
    QVERIFY(!around.isEmpty() && around.size() <= 1024);
    QCOMPARE(around, QString(around.size(), QChar(0xE5)));
    QCOMPARE(editor->inputMethodQuery(Qt::ImCursorPosition).toInt(), around.size() / 2);
  }
};

QTEST_MAIN(PlainEditorTest)
#include "plain_editor_test.moc"
