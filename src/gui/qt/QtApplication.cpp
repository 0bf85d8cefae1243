// The Qt side of TApplication: the QApplication, Qt's own translations for the desktop's
// language (the standard dialogs' and buttons' texts), the icon, the message loop, the box.
#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPixmap>
#include <QTranslator>

#include "gui/qt/ControlImpl.h"
#include "gui/qt/TextEncoding.h"
#include "gui/vcl/Application.h"
#include "gui/vcl/Form.h"
#include "gui/vcl/Platform.h"

namespace vindrel {

struct TApplication::Platform {
  std::unique_ptr<QApplication> owned;  // null when a test started the application
  std::unique_ptr<QTranslator> translator;
};

namespace {

// Qt's catalogue for the locale. Some languages (Swedish among them) have only the older
// complete catalogue, which still files the standard buttons' texts under the dialogs that
// showed them before Qt 5 moved them to QPlatformTheme: look there too.
class QtCatalogue : public QTranslator {
 public:
  QString translate(const char* context, const char* source, const char* disambiguation,
                    int n) const override {
    QString text = QTranslator::translate(context, source, disambiguation, n);
    if (text.isEmpty() && qstrcmp(context, "QPlatformTheme") == 0) {
      for (const char* older : {"QDialogButtonBox", "QMessageBox", "QFileDialog"}) {
        text = QTranslator::translate(older, source, disambiguation, n);
        if (!text.isEmpty()) break;
      }
    }
    return text;
  }
};

std::unique_ptr<QTranslator> LoadQtTranslation() {
  const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  for (const char* catalogue : {"qt", "qtbase"}) {
    auto translator = std::make_unique<QtCatalogue>();
    if (translator->load(QLocale(), QString::fromLatin1(catalogue), QStringLiteral("_"), dir)) {
      QCoreApplication::installTranslator(translator.get());
      return translator;
    }
  }
  return nullptr;
}

}  // namespace

TApplication::TApplication(int& argc, char** argv) : platform_(std::make_unique<Platform>()) {
  if (!QApplication::instance()) platform_->owned = std::make_unique<QApplication>(argc, argv);
  platform_->translator = LoadQtTranslation();
  Application = this;
}

TApplication::~TApplication() {
  forms_.clear();
  if (platform_->translator) QCoreApplication::removeTranslator(platform_->translator.get());
  if (Application == this) Application = nullptr;
}

void TApplication::SetTitle(const std::string& title) {
  title_ = title;
  QCoreApplication::setApplicationName(DisplayText(title));
}

void TApplication::SetIcon(const char* const* xpm) {
  QApplication::setWindowIcon(QIcon(QPixmap(xpm)));
}

int TApplication::Run() {
  if (TForm* form = MainForm()) form->Show();
  QApplication::exec();
  return 0;
}

// Texts that are valid UTF-8 show as UTF-8, anything else as Windows-1252. A dialog with a
// parent is centred on it when shown.
void platform::ShowErrorBox(const TForm* owner, const std::string& caption,
                            const std::string& text) {
  QWidget* parent = owner ? owner->Impl().Widget() : QApplication::activeWindow();
  QMessageBox box(QMessageBox::Critical, DisplayText(caption), DisplayText(text), QMessageBox::Ok,
                  parent);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace vindrel
