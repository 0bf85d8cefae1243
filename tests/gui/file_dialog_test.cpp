// The real file dialogs behind TOpenDialog and TSaveDialog, driven by a timer the way a user
// would: typed names, the default extension, names with nothing behind them, the question
// before replacing a file, the memory of the last choice, and the desktop's language.
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "gui/qt/QtDialogs.h"
#include "support/TempDir.h"
#include "support/WindowUnderTest.h"

using namespace vindrel;
using namespace vindrel::test;

namespace {

QByteArray B(const std::string& s) {
  return QByteArray::fromStdString(s);
}

// Runs the steps, one per modal window that opens (a file dialog, then maybe its question),
// while the code under test sits in the dialog's own loop.
class ModalScript : public QObject {
 public:
  using Step = std::function<void(QWidget* modal)>;
  explicit ModalScript(std::vector<Step> steps) : steps_(std::move(steps)) {
    connect(&timer_, &QTimer::timeout, this, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || modal == last_ || next_ >= steps_.size()) return;
      last_ = modal;
      steps_[next_++](modal);
    });
    timer_.start(20);
  }
  std::size_t Done() const { return next_; }

 private:
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  QWidget* last_ = nullptr;
  QTimer timer_;
};

void TypeAndAccept(QWidget* modal, const std::string& name) {
  auto* dialog = qobject_cast<QFileDialog*>(modal);
  QVERIFY(dialog);
  auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  QVERIFY(edit);
  edit->setText(QString::fromStdString(name));
  // As the Open or Save button does, once this timer call has returned (a question the dialog
  // asks runs its own loop, in which the script's timer must fire again).
  QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
}

void ConfigureAsListDialog(TFileDialog& d) {
  d.SetTitle("Öppna listfil");
  d.SetFilter("Semikolonavgränsad fil (*.skv)|*.skv");
  d.SetDefaultExt("*.skv");
  d.SetOptions(ofHideReadOnly | ofEnableSizing);
}

void ConfigureAsScriptDialog(TFileDialog& d) {
  d.SetTitle("Spara skript");
  d.SetFilter("Skript (*.bat)|*.bat");
  d.SetDefaultExt("*.bat");
  d.SetOptions(ofOverwritePrompt | ofHideReadOnly | ofEnableSizing);
}

}  // namespace

class FileDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void qtFiltersFromStoredPairs_data() {
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("filter");
    QTest::newRow("pattern already named") << "Skriptmall (*.skt)"
                                           << "*.skt"
                                           << "Skriptmall (*.skt)";
    QTest::newRow("pattern added") << "Skript"
                                   << "*.bat"
                                   << "Skript (*.bat)";
    QTest::newRow("several patterns") << "Text"
                                      << "*.txt;*.csv"
                                      << "Text (*.txt *.csv)";
    QTest::newRow("other parentheses") << "Text (plain)"
                                       << "*.txt"
                                       << "Text (plain) (*.txt)";
  }

  void qtFiltersFromStoredPairs() {
    QFETCH(QString, description);
    QFETCH(QString, pattern);
    QFETCH(QString, filter);
    QCOMPARE(QtNameFilters({{description.toStdString(), pattern.toStdString()}}),
             QStringList{filter});
  }

  void storedFilterIsCutAtEveryBar() {
    QCOMPARE(ParseFilter("A (*.a)|*.a|B|*.b;*.c"),
             (std::vector<TFilterPair>{{"A (*.a)", "*.a"}, {"B", "*.b;*.c"}}));
    QCOMPARE(ParseFilter("Bara text"), (std::vector<TFilterPair>{{"Bara text", ""}}));
    QVERIFY(ParseFilter("").empty());
  }

  void dialogIsSetUpFromTheRequest() {
    TOpenDialog open("OpenDialog1");
    ConfigureAsListDialog(open);
    QFileDialog dialog;
    SetUpFileDialog(dialog, open.Request());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Öppna listfil"));
    QCOMPARE(dialog.nameFilters(), QStringList{QStringLiteral("Semikolonavgränsad fil (*.skv)")});
    QCOMPARE(dialog.defaultSuffix(), QStringLiteral("skv"));
    QCOMPARE(dialog.fileMode(), QFileDialog::AnyFile);
    QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptOpen);
    QVERIFY(dialog.testOption(QFileDialog::DontUseNativeDialog));

    TSaveDialog save("SaveDialog2");
    ConfigureAsScriptDialog(save);
    QFileDialog save_dialog;
    SetUpFileDialog(save_dialog, save.Request());
    QCOMPARE(save_dialog.acceptMode(), QFileDialog::AcceptSave);
    QVERIFY(!save_dialog.testOption(QFileDialog::DontConfirmOverwrite));
  }

  // A typed name without an extension gets the file type's; the full path comes back.
  void typedNameGetsTheExtension() {
    TempDir dir;
    TOpenDialog open("OpenDialog1");
    ConfigureAsListDialog(open);
    ModalScript script({[&](QWidget* m) { TypeAndAccept(m, dir.File("lista")); }});
    QVERIFY(open.Execute());
    QCOMPARE(B(open.FileName()), B(dir.File("lista.skv")));
  }

  // Open dialogs take names of files and folders that do not exist, as typed.
  void openDialogAcceptsNamesWithNothingBehindThem() {
    TempDir dir;
    TOpenDialog open("OpenDialog1");
    ConfigureAsListDialog(open);
    const std::string name = dir.File("saknad-mapp/saknad.skv");
    // No 260-character limit: a long path the system accepts comes back whole.
    std::string long_name = dir.Path();
    while (long_name.size() < 400) long_name += "/en-ganska-lang-mapp";
    long_name += "/lista.skv";
    for (const std::string& typed : {name, long_name}) {
      ModalScript script({[&](QWidget* m) { TypeAndAccept(m, typed); }});
      QVERIFY(open.Execute());
      QCOMPARE(B(open.FileName()), B(typed));
    }
  }

  // A save dialog asks before it takes the name of an existing file: "No" keeps it open
  // (cancelled here: nothing changes), "Yes" takes the name.
  void saveDialogAsksBeforeReplacing() {
    TempDir dir;
    const std::string existing = dir.Write("skript.bat", "old");
    TSaveDialog save("SaveDialog2");
    ConfigureAsScriptDialog(save);
    QString question;
    auto answer = [&](QMessageBox::StandardButton button) {
      return [&, button](QWidget* m) {
        auto* box = qobject_cast<QMessageBox*>(m);
        QVERIFY(box);
        question = box->text();
        box->button(button)->click();
      };
    };
    auto reject = [](QWidget* m) {
      auto* dialog = qobject_cast<QFileDialog*>(m);
      QVERIFY(dialog);
      dialog->reject();
    };
    {
      ModalScript script(
          {[&](QWidget* m) { TypeAndAccept(m, existing); }, answer(QMessageBox::No), reject});
      QVERIFY(!save.Execute());
      QCOMPARE(script.Done(), std::size_t(3));
      QVERIFY(question.contains(QStringLiteral("skript.bat")));
      QCOMPARE(B(save.FileName()), QByteArray());
    }
    {
      question.clear();
      ModalScript script(
          {[&](QWidget* m) { TypeAndAccept(m, existing); }, answer(QMessageBox::Yes)});
      QVERIFY(save.Execute());
      QVERIFY(question.contains(QStringLiteral("skript.bat")));
      QCOMPARE(B(save.FileName()), B(existing));
    }
  }

  // Once the dialog has closed, the window under it is painted before Execute returns, whether
  // the dialog was accepted or cancelled: the handler that asked goes on with its long work
  // without giving the event loop a turn.
  void windowUnderTheDialogIsPaintedWhenItCloses() {
    TempDir dir;
    QWidget window;
    window.resize(200, 100);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Paints of the window that come while no dialog is up.
    struct PaintsWithoutDialog : QObject {
      int count = 0;
      bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !QApplication::activeModalWidget()) ++count;
        return false;
      }
    } paints;
    window.installEventFilter(&paints);
    TOpenDialog open("OpenDialog1");
    ConfigureAsListDialog(open);
    const std::vector<ModalScript::Step> answers{
        [&](QWidget* m) { TypeAndAccept(m, dir.File("lista.skv")); },
        [](QWidget* m) { qobject_cast<QFileDialog*>(m)->reject(); }};
    for (const ModalScript::Step& answer : answers) {
      QApplication::processEvents();
      paints.count = 0;
      ModalScript script({answer});
      open.Execute();
      QCOMPARE(script.Done(), std::size_t(1));
      QVERIFY(paints.count > 0);
    }
  }

  // The next showing starts from the full path chosen last; cancelling keeps it.
  void nextUseStartsFromTheLastChoice() {
    TempDir dir;
    const std::string first = dir.Write("forsta.skv", "a\r\n");
    TOpenDialog open("OpenDialog1");
    ConfigureAsListDialog(open);
    {
      ModalScript script({[&](QWidget* m) { TypeAndAccept(m, first); }});
      QVERIFY(open.Execute());
    }
    QString proposed;
    {
      ModalScript script({[&](QWidget* m) {
        auto* dialog = qobject_cast<QFileDialog*>(m);
        proposed = dialog->selectedFiles().value(0);
        dialog->reject();
      }});
      QVERIFY(!open.Execute());
    }
    QCOMPARE(proposed, QString::fromStdString(first));
    QCOMPARE(B(open.FileName()), B(first));
  }

  // Run with LANG=sv_SE.UTF-8: Qt's own texts in the dialogs speak Swedish.
  void swedishDesktop() {
    if (QLocale().language() != QLocale::Swedish)
      QSKIP("needs a Swedish desktop (LANG=sv_SE.UTF-8)");
    WindowUnderTest window;  // the application object loads Qt's translation
    QStringList texts;
    ModalScript script({[&](QWidget* m) {
      for (QAbstractButton* b : m->findChildren<QAbstractButton*>()) texts << b->text();
      for (QLabel* l : m->findChildren<QLabel*>()) texts << l->text();
      qobject_cast<QFileDialog*>(m)->reject();
    }});
    QVERIFY(!window.Form().OpenDialog1.Execute());
    const QString all = texts.join(u'|').remove(u'&');
    QVERIFY2(all.contains(QStringLiteral("Avbryt")), qPrintable(all));
    QVERIFY2(all.contains(QStringLiteral("Filnamn")), qPrintable(all));
  }
};

QTEST_MAIN(FileDialogTest)
#include "file_dialog_test.moc"
