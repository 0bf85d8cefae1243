// The system file dialogs behind TOpenDialog and TSaveDialog: GetOpenFileNameA and
// GetSaveFileNameA, Explorer style, with room for 260 characters. The options map to
// OFN_OVERWRITEPROMPT, OFN_HIDEREADONLY and OFN_ENABLESIZING; OFN_EXPLORER is always added. No
// hook is set: the system places the dialog itself.
#include <windows.h>

#include <commdlg.h>

#include <string>

#include "core/base/FilePaths.h"
#include "gui/vcl/Application.h"
#include "gui/vcl/Form.h"
#include "gui/vcl/Platform.h"
#include "gui/win/ControlImpl.h"

namespace vindrel {

namespace {

// The pairs as the system wants them: description NUL pattern NUL ... NUL.
std::string SystemFilter(const std::vector<TFilterPair>& filters) {
  std::string filter;
  for (const TFilterPair& pair : filters) {
    filter += pair.description;
    filter += '\0';
    filter += pair.pattern;
    filter += '\0';
  }
  filter += '\0';
  return filter;
}

}  // namespace

std::optional<TFileDialogAnswer> platform::RunFileDialog(const TFileDialogRequest& request) {
  constexpr std::size_t kRoom = 260;  // MAX_PATH, the terminating NUL included
  char file[kRoom] = {};
  request.file_name.copy(file, kRoom - 1);
  const std::string filter = SystemFilter(request.filters);
  // The system appends what it is given to a name typed without an extension.
  const std::string default_ext = DefaultExtensionOf(request.default_ext);

  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = GetActiveWindow();
  if (dialog.hwndOwner == nullptr && Application && Application->MainForm()) {
    dialog.hwndOwner = HandleOf(*Application->MainForm());
  }
  dialog.lpstrFilter = request.filters.empty() ? nullptr : filter.c_str();
  dialog.nFilterIndex = static_cast<DWORD>(request.filter_index + 1);
  dialog.lpstrFile = file;
  dialog.nMaxFile = kRoom;
  dialog.lpstrTitle = request.title.c_str();
  dialog.lpstrDefExt = default_ext.empty() ? nullptr : default_ext.c_str();
  dialog.Flags = OFN_EXPLORER;
  if (request.options & ofHideReadOnly) dialog.Flags |= OFN_HIDEREADONLY;
  if (request.options & ofEnableSizing) dialog.Flags |= OFN_ENABLESIZING;
  if (request.save && (request.options & ofOverwritePrompt)) dialog.Flags |= OFN_OVERWRITEPROMPT;
  if (request.options & ofPathMustExist) dialog.Flags |= OFN_PATHMUSTEXIST;
  if (request.options & ofFileMustExist) dialog.Flags |= OFN_FILEMUSTEXIST;

  const BOOL confirmed = request.save ? GetSaveFileNameA(&dialog) : GetOpenFileNameA(&dialog);
  // The window under the closed dialog is painted now: the handler that asked goes on without
  // giving the message loop a turn, and a long load or save would otherwise leave the dialog's
  // image standing over the window, as if it hung.
  if (dialog.hwndOwner != nullptr)
    RedrawWindow(dialog.hwndOwner, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  if (!confirmed) return std::nullopt;  // cancelled, closed, or a path without room
  TFileDialogAnswer answer;
  answer.file_name = file;
  answer.filter_index = dialog.nFilterIndex > 0 ? static_cast<int>(dialog.nFilterIndex) - 1 : 0;
  return answer;
}

}  // namespace vindrel
