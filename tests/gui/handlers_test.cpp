// The five buttons driven end to end in the real window: dialogs answered by script, real files
// in a temporary folder, and what the grid, the editors and the gauges show afterwards.
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QEvent>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "gui/qt/ControlImpl.h"
#include "gui/qt/TextEncoding.h"
#include "support/FolderListing.h"
#include "support/TempDir.h"
#include "support/WindowUnderTest.h"

using namespace vindrel;
using namespace vindrel::test;

namespace {

QByteArray B(const std::string& s) {
  return QByteArray::fromStdString(s);
}

// Records the percentage each paint of a gauge showed, as it happened.
class PaintRecorder : public QObject {
 public:
  PaintRecorder(TGauge& gauge) : gauge_(gauge) { GaugeView(gauge)->installEventFilter(this); }
  ~PaintRecorder() override { GaugeView(gauge_)->removeEventFilter(this); }
  const std::vector<int>& Percents() const { return percents_; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) percents_.push_back(gauge_.Model().Percent());
    return false;
  }

 private:
  TGauge& gauge_;
  std::vector<int> percents_;
};

// Types one character the way a keyboard delivers it, whatever its code.
void TypeCharacter(QWidget* widget, QChar ch) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
  QApplication::sendEvent(widget, &press);
  QApplication::sendEvent(widget, &release);
}

// Every byte from 1 to 255 but those in the excluded set.
std::string EveryByteBut(std::string_view excluded) {
  std::string bytes;
  for (int b = 1; b < 256; ++b) {
    if (excluded.find(char(b)) == std::string_view::npos) bytes += char(b);
  }
  return bytes;
}

}  // namespace

class HandlersTest : public QObject {
  Q_OBJECT

 private slots:
  void listLoadsIntoGridAndGauge() {
    TempDir dir;
    WindowUnderTest window;
    TForm1& form = window.Form();
    ScriptedDialogs dialogs;
    CapturedErrorBoxes boxes;
    dialogs.Confirm(dir.Write("lista.skv", "a;b;c\r\nd;;f\r\n"));

    form.Button2.Click();

    const ShownGrid shown = Shown(form.Lista);
    QCOMPARE(shown.header, (std::vector<std::string>{"00", "01", "02"}));
    QCOMPARE(shown.rows, (std::vector<std::vector<std::string>>{{"a", "b", "c"}, {"d", "", "f"}}));
    QCOMPARE(form.Gauge2.Model().MaxValue(), 2);
    QCOMPARE(form.Gauge2.Model().Progress(), 2);
    QCOMPARE(dialogs.Requests().size(), std::size_t(1));
    QCOMPARE(B(dialogs.Requests()[0].name), QByteArray("OpenDialog1"));
    QVERIFY(boxes.Boxes().empty());
  }

  // A column the user widened keeps its width through the next load; new columns come in at
  // the default width.
  void draggedColumnWidthsStay() {
    TempDir dir;
    WindowUnderTest window;
    TForm1& form = window.Form();
    ScriptedDialogs dialogs;
    dialogs.Confirm(dir.Write("smal.skv", "a;b\r\n"));
    dialogs.Confirm(dir.Write("bred.skv", "a;b;c\r\n"));
    form.Button2.Click();
    QTableView* view = GridView(form.Lista);
    view->horizontalHeader()->resizeSection(1, 120);
    form.Button2.Click();
    QCOMPARE(view->columnWidth(0), 64);
    QCOMPARE(view->columnWidth(1), 120);
    QCOMPARE(view->columnWidth(2), 64);
  }

  void emptyListLeavesNoFixedRowForTheRestOfTheRun() {
    TempDir dir;
    WindowUnderTest window;
    TForm1& form = window.Form();
    ScriptedDialogs dialogs;
    dialogs.Confirm(dir.Write("tom.skv", ""));
    dialogs.Confirm(dir.Write("lista.skv", "x;y\r\n"));

    form.Button2.Click();
    ShownGrid shown = Shown(form.Lista);
    QVERIFY(shown.header.empty());
    QCOMPARE(shown.rows, (std::vector<std::vector<std::string>>{{"00"}}));

    form.Button2.Click();  // the header row now scrolls with the data rows
    shown = Shown(form.Lista);
    QVERIFY(shown.header.empty());
    QCOMPARE(shown.rows, (std::vector<std::vector<std::string>>{{"00", "01"}, {"x", "y"}}));
  }

  void templateOpensIntoItsEditor() {
    TempDir dir;
    WindowUnderTest window;
    TForm1& form = window.Form();
    ScriptedDialogs dialogs;
    dialogs.Confirm(dir.Write("mall.skt", "echo [00]\r\ncopy [01] [02]\r\n"));

    form.Button3.Click();

    QCOMPARE(B(ShownBytes(form.SkriptMall)), QByteArray("echo [00]\r\ncopy [01] [02]\r\n"));
    QCOMPARE(form.SkriptMall.LineCount(), 2);
  }

  void missingTemplateIsReportedAndChangesNothing() {
    TempDir dir;
    WindowUnderTest window;
    TForm1& form = window.Form();
    ScriptedDialogs dialogs;
    CapturedErrorBoxes boxes;
    form.SkriptMall.SetText("kvar\r\n");
    form.SkriptMall.Synchronize();
    dialogs.Confirm(dir.File("finns-inte.skt"));
    dialogs.Confirm(dir.File("mapp-saknas/mall.skt"));

    form.Button3.Click();
    form.Button3.Click();

    QCOMPARE(boxes.Boxes().size(), std::size_t(2));
    QCOMPARE(B(boxes.Boxes()[0].first), QByteArray("Vindrel"));
    QCOMPARE(B(boxes.Boxes()[0].second), QByteArray("File not found."));
    QCOMPARE(B(boxes.Boxes()[1].second), QByteArray("Invalid filename."));
    QCOMPARE(B(ShownBytes(form.SkriptMall)), QByteArray("kvar\r\n"));
  }

  void generationFillsTheScriptEditorAndGauge() {
    TempDir dir;
    WindowUnderTest window;
    TForm1& form = window.Form();
    ScriptedDialogs dialogs;
    dialogs.Confirm(dir.Write("lista.skv", "a;b\r\nc;d\r\n"));
    form.Button2.Click();
    form.SkriptMall.SetText("echo [00] [01]");
    form.SkriptMall.Synchronize();

    form.Button4.Click();

    QCOMPARE(B(ShownBytes(form.Skript)), QByteArray("echo a b\r\necho c d\r\n"));
    QCOMPARE(form.Gauge1.Model().MaxValue(), 2);
    QCOMPARE(form.Gauge1.Model().Progress(), 2);
    QCOMPARE(dialogs.Requests().size(), std::size_t(1));  // generating asks for no file
    QCOMPARE(Editor(form.Skript)->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  }

  // A failure part-way: the box names it, and the window shows what was done before it.
  void failedGenerationShowsItsPartialResult() {
    TempDir dir;
    WindowUnderTest window;
    TForm1& form = window.Form();
    ScriptedDialogs dialogs;
    CapturedErrorBoxes boxes;
    dialogs.Confirm(dir.Write("lista.skv", "a\r\nb\r\nc\r\n"));
    form.Button2.Click();
    form.SkriptMall.SetText("ok [00]\r\nbad [5]\r\n");
    form.SkriptMall.Synchronize();

    form.Button4.Click();

    QCOMPARE(boxes.Texts(), (std::vector<std::string>{"'5]' is not a valid integer value."}));
    QCOMPARE(B(ShownBytes(form.Skript)), QByteArray("ok a\r\n"));
    QCOMPARE(form.Gauge1.Model().Progress(), 0);

    // The window goes on: the next operation works as usual.
    form.SkriptMall.SetText("ok [00]\r\n");
    form.SkriptMall.Synchronize();
    form.Button4.Click();
    QCOMPARE(B(ShownBytes(form.Skript)), QByteArray("ok a\r\nok b\r\nok c\r\n"));
    QCOMPARE(boxes.Boxes().size(), std::size_t(1));
  }

  void savesWriteTheirEditorsLines() {
    TempDir dir;
    WindowUnderTest window;
    TForm1& form = window.Form();
    ScriptedDialogs dialogs;
    form.SkriptMall.SetText("a\r\nb");  // no break after the last line
    form.Skript.SetText("x\r\n\r\n");
    form.SkriptMall.Synchronize();
    form.Skript.Synchronize();
    const std::string template_path = dir.File("mall.skt");
    const std::string script_path = dir.Write("skript.bat", "old content that is replaced");
    dialogs.Confirm(template_path);
    dialogs.Confirm(script_path);

    form.Button5.Click();
    form.Button6.Click();

    QCOMPARE(B(ReadFileBytes(template_path)), QByteArray("a\r\nb\r\n"));
    QCOMPARE(B(ReadFileBytes(script_path)), QByteArray("x\r\n\r\n"));
    QCOMPARE(B(dialogs.Requests()[0].name), QByteArray("SaveDialog1"));
    QCOMPARE(B(dialogs.Requests()[1].name), QByteArray("SaveDialog2"));
  }

  // "Spara skript" over a file whose earlier save was killed while it rewrote the file: the error
  // box tells where the old content is kept, and the file and the copy stay as they are.
  void interruptedSaveIsToldInTheErrorBox() {
    TempDir dir;
    WindowUnderTest window;
    TForm1& form = window.Form();
    ScriptedDialogs dialogs;
    CapturedErrorBoxes boxes;
    form.Skript.SetText("x\r\n");
    form.Skript.Synchronize();
    const std::string script_path = dir.Write("skript.bat", "new head, old tail\r\n");
    const pid_t ended = fork();
    if (ended == 0) _exit(0);
    waitpid(ended, nullptr, 0);
    const std::string copy =
        dir.Write("skript.bat.vindrel-recovery-" + std::to_string(ended), "old content\r\n");
    char resolved[PATH_MAX];
    QVERIFY(realpath(copy.c_str(), resolved) != nullptr);
    dialogs.Confirm(script_path);

    form.Button6.Click();

    QCOMPARE(boxes.Boxes().size(), std::size_t(1));
    QCOMPARE(
        B(boxes.Boxes()[0].second),
        B("An earlier save of " + script_path + " was interrupted; its old content is kept in " +
          resolved + ". Move or remove that file, then save again."));
    QCOMPARE(B(ReadFileBytes(script_path)), QByteArray("new head, old tail\r\n"));
    QCOMPARE(B(ReadFileBytes(copy)), QByteArray("old content\r\n"));
  }

  // Each dialog starts from the full path chosen in it before; SaveDialog1 proposes
  // "Skript.skt" the first time, the others nothing.
  void dialogsRememberTheLastChoice() {
    TempDir dir;
    WindowUnderTest window;
    TForm1& form = window.Form();
    ScriptedDialogs dialogs;
    const std::string list = dir.Write("lista.skv", "a\r\n");
    const std::string tmpl = dir.Write("mall.skt", "[00]\r\n");
    const std::string saved_tmpl = dir.File("ny.skt");
    const std::string script = dir.File("ut.bat");
    TButton* buttons[] = {&form.Button2, &form.Button3, &form.Button5, &form.Button6};
    for (const std::string& path : {list, tmpl, saved_tmpl, script}) dialogs.Confirm(path);
    for (TButton* button : buttons) button->Click();
    for (int i = 0; i < 4; ++i) dialogs.Cancel();
    for (TButton* button : buttons) button->Click();

    const auto& asked = dialogs.Requests();
    QCOMPARE(asked.size(), std::size_t(8));
    const std::string first_names[] = {"", "", "Skript.skt", ""};
    const std::string second_names[] = {list, tmpl, saved_tmpl, script};
    for (int i = 0; i < 4; ++i) {
      QCOMPARE(B(asked[i].file_name), B(first_names[i]));
      QCOMPARE(B(asked[4 + i].file_name), B(second_names[i]));
    }
    QVERIFY(dialogs.AllUsed());
  }

  // Cancelling any of the four dialogs changes nothing and shows nothing.
  void cancelledDialogsChangeNothing() {
    TempDir dir;
    WindowUnderTest window;
    TForm1& form = window.Form();
    ScriptedDialogs dialogs;
    CapturedErrorBoxes boxes;
    dialogs.Confirm(dir.Write("lista.skv", "a;b\r\n"));
    dialogs.Confirm(dir.Write("mall.skt", "[00]-[01]\r\n"));
    form.Button2.Click();
    form.Button3.Click();
    form.Button4.Click();
    const ShownGrid grid = Shown(form.Lista);
    const std::string tmpl = ShownBytes(form.SkriptMall);
    const std::string script = ShownBytes(form.Skript);
    const std::vector<std::string> files = FolderNames(dir.Path());
    const int gauge2 = form.Gauge2.Model().Progress();

    for (TButton* button : {&form.Button2, &form.Button3, &form.Button5, &form.Button6}) {
      dialogs.Cancel();
      button->Click();
      QCOMPARE(Shown(form.Lista).rows, grid.rows);
      QCOMPARE(Shown(form.Lista).header, grid.header);
      QCOMPARE(B(ShownBytes(form.SkriptMall)), B(tmpl));
      QCOMPARE(B(ShownBytes(form.Skript)), B(script));
      QCOMPARE(FolderNames(dir.Path()), files);
      QCOMPARE(form.Gauge2.Model().Progress(), gauge2);
    }
    QVERIFY(boxes.Boxes().empty());
    QVERIFY(dialogs.AllUsed());
    QCOMPARE(dialogs.Unexpected(), 0);
  }

  // A list that is missing or refused for its shape is said in the error box, by a sentence
  // naming the file, and the grid shows what the load left: nothing changed, or only the new
  // column count and labels over the earlier list's rows.
  void refusedOrMissingListIsSaid_data() {
    QTest::addColumn<QByteArray>("bytes");  // "-": no file
    QTest::addColumn<QByteArray>("said");   // "@" stands for the file's name
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("rows");
    QTest::newRow("missing") << QByteArray("-") << QByteArray("List file @ does not exist.")
                             << QByteArray("00|01|02") << QByteArray("a|b|c/d||f");
    QTest::newRow("a line with a field less")
        << QByteArray("x;y\r\nz\r\n")
        << QByteArray("Line 2 of @ has 1 field, the first line has 2 fields.")
        << QByteArray("00|01") << QByteArray("a|b/d|");
    QTest::newRow("a first line of 100 fields")
        << QByteArray(99, ';')
        << QByteArray("The first line of @ has 100 fields; a list line may have at most 99.")
        << QByteArray("00|01|02") << QByteArray("a|b|c/d||f");
  }

  void refusedOrMissingListIsSaid() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, said);
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, rows);
    TempDir dir;
    WindowUnderTest window;
    TForm1& form = window.Form();
    ScriptedDialogs dialogs;
    CapturedErrorBoxes boxes;
    dialogs.Confirm(dir.Write("lista.skv", "a;b;c\r\nd;;f\r\n"));
    const std::string path =
        bytes == "-" ? dir.File("saknas.skv") : dir.Write("trasig.skv", bytes.toStdString());
    dialogs.Confirm(path);
    form.Button2.Click();
    form.Button2.Click();

    std::string expected = said.toStdString();
    expected.replace(expected.find('@'), 1, path);
    QCOMPARE(boxes.Texts(), std::vector<std::string>{expected});
    const ShownGrid shown = Shown(form.Lista);
    std::vector<std::vector<std::string>> shown_rows;
    for (const QByteArray& row : rows.split('/')) {
      shown_rows.emplace_back();
      for (const QByteArray& cell : row.split('|')) shown_rows.back().push_back(cell.toStdString());
    }
    std::vector<std::string> shown_header;
    for (const QByteArray& cell : header.split('|')) shown_header.push_back(cell.toStdString());
    QCOMPARE(shown.header, shown_header);
    QCOMPARE(shown.rows, shown_rows);
    QCOMPARE(form.Gauge2.Model().MaxValue(), 2);
    QCOMPARE(form.Gauge2.Model().Progress(), 2);
  }

  // The user's whole road: open a list, open a template, generate, save the script.
  void wholeRoadByteForByte() {
    TempDir dir;
    WindowUnderTest window;
    TForm1& form = window.Form();
    ScriptedDialogs dialogs;
    CapturedErrorBoxes boxes;
    const std::string script_path = dir.File("kopiera.bat");
    dialogs.Confirm(dir.Write(
        "servrar.skv", "srv01;C:\\data;\"Anna Berg\"\r\nsrv02;D:\\arkiv;\r\nsrv03;;Åke\r\n"));
    dialogs.Confirm(dir.Write("kopiera.skt",
                              "@echo off\r\nrem [02]\r\nxcopy [01] \\\\[00]\\backup /E\r\n\r\n"));
    dialogs.Confirm(script_path);

    form.Button2.Click();
    form.Button3.Click();
    form.Button4.Click();
    form.Button6.Click();

    QVERIFY(boxes.Boxes().empty());
    const std::string expected =
        "@echo off\r\nrem \"Anna Berg\"\r\nxcopy C:\\data \\\\srv01\\backup /E\r\n\r\n"
        "@echo off\r\nrem \r\nxcopy D:\\arkiv \\\\srv02\\backup /E\r\n\r\n"
        "@echo off\r\nrem Åke\r\nxcopy  \\\\srv03\\backup /E\r\n\r\n";
    QCOMPARE(B(ReadFileBytes(script_path)), B(expected));
    QCOMPARE(B(ShownBytes(form.Skript)), B(expected));
  }

  // Every byte value but those with a role passes unchanged through load, generation and both
  // saves, whether the text is valid UTF-8 or a Windows-1252 export.
  void everyByteSurvivesTheRoad() {
    TempDir dir;
    WindowUnderTest window;
    TForm1& form = window.Form();
    ScriptedDialogs dialogs;
    CapturedErrorBoxes boxes;
    const std::string field = EveryByteBut("\r\n\x1a;");
    const std::string line = EveryByteBut("\r\n\x1a[");
    const std::string template_text = line + "[00]" + line + "\r\n";
    const std::string template_copy = dir.File("kopia.skt");
    const std::string script_path = dir.File("skript.bat");
    dialogs.Confirm(dir.Write("lista.skv", field + ";" + field + "\r\n"));
    dialogs.Confirm(dir.Write("mall.skt", template_text));
    dialogs.Confirm(template_copy);
    dialogs.Confirm(script_path);

    form.Button2.Click();
    form.Button3.Click();
    form.Button4.Click();
    form.Button5.Click();
    form.Button6.Click();

    QVERIFY(boxes.Boxes().empty());
    QCOMPARE(B(ShownBytes(form.SkriptMall)), B(template_text));
    QVERIFY(Editor(form.SkriptMall)->ShowsWindows1252());
    QCOMPARE(B(ReadFileBytes(template_copy)), B(template_text));
    QCOMPARE(B(ReadFileBytes(script_path)), B(line + field + line + "\r\n"));
    QCOMPARE(form.Lista.Table().GetCell(1, 1), std::string_view(field));
  }

  // What the user types into the script is saved as it shows, or refused at once: in a UTF-8
  // script every character goes in as UTF-8; in a Windows-1252 one a character the code page
  // has goes in as its byte, and one it lacks not at all, the key doing nothing and the error
  // box saying which character it was. The bytes read stay as they were.
  void typedCharactersAreSavedAsShownOrRefused_data() {
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<QStringList>("told");
    const QString arrow =
        "U+2192 cannot be entered here: this text is kept in Windows-1252, "
        "which has no such character.";
    const QString stroke =
        "U+0142 cannot be entered here: this text is kept in Windows-1252, "
        "which has no such character.";
    QTest::newRow("UTF-8") << QByteArray("echo s\xc3\xa5\r\n")
                           << QByteArray(
                                  "echo s\xc3\xa5\r\n\xc3\xa4\xe2\x86\x92\xc5\x82\xe2\x82\xac"
                                  "\xe2\x86\x92\r\n")
                           << QStringList{};
    QTest::newRow("Windows-1252") << QByteArray("echo s\xe5 \x81\r\n")
                                  << QByteArray("echo s\xe5 \x81\r\n\xe4\x80\r\n")
                                  << QStringList{arrow, stroke, arrow};
  }

  void typedCharactersAreSavedAsShownOrRefused() {
    QFETCH(QByteArray, script);
    QFETCH(QByteArray, saved);
    QFETCH(QStringList, told);
    TempDir dir;
    WindowUnderTest window;
    TForm1& form = window.Form();
    ScriptedDialogs dialogs;
    CapturedErrorBoxes boxes;
    PlainEditor* editor = Editor(form.Skript);
    form.Skript.SetText(script.toStdString());
    form.Skript.Synchronize();
    const QString shown = editor->text();
    editor->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);

    for (const char16_t typed : {u'ä', u'→', u'ł', u'€'}) TypeCharacter(editor, QChar(typed));
    QInputMethodEvent composed;  // a compose key or an input method ends in a commit
    composed.setCommitString(QString::fromUtf8("→"));
    QApplication::sendEvent(editor, &composed);

    QStringList texts;
    for (const std::string& text : boxes.Texts()) texts << QString::fromStdString(text);
    QCOMPARE(texts, told);
    // The editor shows what the file will hold: what was there and what was taken.
    const std::string script_path = dir.File("skript.bat");
    dialogs.Confirm(script_path);
    form.Button6.Click();
    QCOMPARE(B(ReadFileBytes(script_path)), saved);
    QVERIFY(editor->text().startsWith(shown));
    QCOMPARE(editor->text() + "\r\n", editor->ShowsWindows1252() ? FromCp1252(saved.toStdString())
                                                                 : QString::fromUtf8(saved));
  }

  // A paste or a drop the script's encoding cannot hold is refused whole before it touches the
  // text: the selection it would replace stays, and the error box names the character.
  void refusedPasteOrDropLeavesTheText() {
    WindowUnderTest window;
    TForm1& form = window.Form();
    CapturedErrorBoxes boxes;
    PlainEditor* editor = Editor(form.Skript);
    form.Skript.SetText("echo s\xe5\r\n");
    form.Skript.Synchronize();
    editor->selectAll();
    QApplication::clipboard()->setText(QString::fromUtf8("a→b"));

    editor->paste();

    QCOMPARE(B(form.Skript.Text()), QByteArray("echo s\xe5\r\n"));
    QVERIFY(editor->hasSelectedText());
    QCOMPARE(boxes.Texts().size(), std::size_t(1));
    QVERIFY(QByteArray::fromStdString(boxes.Texts()[0]).startsWith("U+2192 cannot be entered"));

    QMimeData dragged;
    dragged.setText(QString::fromUtf8("ł"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor->viewport(), &enter);
    QVERIFY(enter.isAccepted());  // the drag is taken; the drop is refused
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor->viewport(), &drop);
    QCOMPARE(B(form.Skript.Text()), QByteArray("echo s\xe5\r\n"));
    QCOMPARE(boxes.Texts().size(), std::size_t(2));
    QVERIFY(QByteArray::fromStdString(boxes.Texts()[1]).startsWith("U+0142 cannot be entered"));

    QApplication::clipboard()->setText(QString::fromUtf8("ä€"));  // all in the code page
    editor->paste();
    QCOMPARE(B(form.Skript.Text()), QByteArray("\xe4\x80"));
    QCOMPARE(boxes.Texts().size(), std::size_t(2));
  }

  // One list value, in UTF-8, in Windows-1252, and both in one list, shows the same in the grid
  // and in the script made from it.
  void valueShowsAlikeInGridAndScript_data() {
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("UTF-8") << QByteArray("p\xc3\xa5se\r\n") << QStringList{"påse"};
    QTest::newRow("Windows-1252") << QByteArray("p\xe5se\r\n") << QStringList{"påse"};
    QTest::newRow("both") << QByteArray("p\xc3\xa5se\r\np\xe5se\r\n")
                          << QStringList{"pÃ¥se", "påse"};
  }

  void valueShowsAlikeInGridAndScript() {
    QFETCH(QByteArray, list);
    QFETCH(QStringList, shown);
    TempDir dir;
    WindowUnderTest window;
    TForm1& form = window.Form();
    ScriptedDialogs dialogs;
    dialogs.Confirm(dir.Write("lista.skv", list.toStdString()));
    dialogs.Confirm(dir.Write("mall.skt", "echo [00]\r\n"));

    form.Button2.Click();
    form.Button3.Click();
    form.Button4.Click();

    QAbstractItemModel* grid = GridView(form.Lista)->model();
    PlainEditor* script = Editor(form.Skript);
    QCOMPARE(grid->rowCount(), int(shown.size()));
    for (int row = 0; row < int(shown.size()); ++row) {
      QCOMPARE(grid->index(row, 0).data().toString(), shown[row]);
      QCOMPARE(script->text(row), "echo " + shown[row] + "\r\n");
    }
  }

  // Enter breaks the line with CR LF; Tab leaves the editor instead of entering a tab.
  void enterAndTabInTheEditor() {
    WindowUnderTest window;
    TForm1& form = window.Form();
    PlainEditor* editor = Editor(form.SkriptMall);
    WidgetOf(form)->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(WidgetOf(form)));
    editor->setFocus();
    QTest::keyClicks(editor, "a[00]");
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, "b");
    QCOMPARE(B(form.SkriptMall.Text()), QByteArray("a[00]\r\nb"));
    QTest::keyClick(editor, Qt::Key_Tab);
    QCOMPARE(B(form.SkriptMall.Text()), QByteArray("a[00]\r\nb"));
    QCOMPARE(QApplication::focusWidget(), WidgetOf(form.Button4));

    QTest::keyClick(WidgetOf(form.Button4), Qt::Key_Return);  // Enter on the focused button
    // The typed template over the window's first, empty data row.
    QCOMPARE(B(ShownBytes(form.Skript)), QByteArray("a\r\nb\r\n"));
  }

  // The gauge paints inside the calls that move it, once per new percentage: about a hundred
  // paints for ten thousand rows, each showing the next percentage.
  void longGenerationPaintsOncePerPercent() {
    TempDir dir;
    WindowUnderTest window;
    TForm1& form = window.Form();
    ScriptedDialogs dialogs;
    std::string list;
    for (int i = 0; i < 10000; ++i) list += "rad" + std::to_string(i) + "\r\n";
    dialogs.Confirm(dir.Write("lista.skv", list));
    form.Button2.Click();
    form.SkriptMall.SetText("echo [00]\r\n");
    form.SkriptMall.Synchronize();

    PaintRecorder recorder(form.Gauge1);
    form.Button4.Click();

    std::vector<int> expected{0};  // the new maximum
    for (int p = 1; p <= 100; ++p) expected.push_back(p);
    QCOMPARE(recorder.Percents(), expected);
    QCOMPARE(form.Skript.LineCount(), 10000);
  }
};

QTEST_MAIN(HandlersTest)
#include "handlers_test.moc"
