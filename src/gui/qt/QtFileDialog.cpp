// The system file dialog behind TOpenDialog and TSaveDialog: Qt's own (not the desktop's native
// one), so it behaves the same everywhere, offscreen included.
#include <QApplication>
#include <QFile>
#include <QFileDialog>

#include "core/base/FilePaths.h"
#include "gui/qt/QtDialogs.h"
#include "gui/qt/TextEncoding.h"
#include "gui/qt/WindowExposure.h"
#include "gui/vcl/Platform.h"

namespace vindrel {

QStringList QtNameFilters(const std::vector<TFilterPair>& filters) {
  QStringList list;
  for (const TFilterPair& pair : filters) {
    const QString description = DisplayText(pair.description).trimmed();
    const QString patterns = DisplayText(pair.pattern).replace(u';', u' ').simplified();
    // Qt reads the patterns from the last parentheses; the stored descriptions already end
    // in them, as "Skriptmall (*.skt)".
    if (description.endsWith(QLatin1Char('(') + patterns + QLatin1Char(')'))) {
      list << description;
    } else {
      list << description + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
  }
  return list;
}

void SetUpFileDialog(QFileDialog& dialog, const TFileDialogRequest& request) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setWindowTitle(DisplayText(request.title));
  // Names of files and folders that do not exist are returned as typed.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !(request.options & ofOverwritePrompt));
  dialog.setSizeGripEnabled(request.options & ofEnableSizing);
  const QStringList filters = QtNameFilters(request.filters);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    if (request.filter_index >= 0 && request.filter_index < filters.size()) {
      dialog.selectNameFilter(filters[request.filter_index]);
    }
  }
  dialog.setDefaultSuffix(DisplayText(DefaultExtensionOf(request.default_ext)));
  if (!request.file_name.empty()) dialog.selectFile(QFile::decodeName(request.file_name.c_str()));
}

std::optional<TFileDialogAnswer> FileDialogAnswer(const QFileDialog& dialog) {
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty() || files.first().isEmpty()) return std::nullopt;
  TFileDialogAnswer answer;
  answer.file_name = QFile::encodeName(files.first()).toStdString();
  answer.filter_index = std::max(0, int(dialog.nameFilters().indexOf(dialog.selectedNameFilter())));
  return answer;
}

std::optional<TFileDialogAnswer> platform::RunFileDialog(const TFileDialogRequest& request) {
  QFileDialog dialog(QApplication::activeWindow());
  SetUpFileDialog(dialog, request);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  // The windows under the closed dialog are painted now: the handler that asked goes on without
  // giving the event loop a turn, and a long load or save would otherwise leave the dialog's
  // image standing over the window, as if it hung. A pop-up the dialog leaves open (the name
  // field's completions) goes with it.
  while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  for (QWidget* window : QApplication::topLevelWidgets()) PaintUncovered(*window);
  if (!accepted) return std::nullopt;
  return FileDialogAnswer(dialog);
}

}  // namespace vindrel
