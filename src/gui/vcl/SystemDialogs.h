#pragma once

#include <optional>
#include <string>

#include "gui/vcl/FileDialogs.h"

namespace vindrel {

class TForm;

// The system's modal dialogs that the class library shows: the open and save dialog and the
// error box. Each returns only when the user has closed it. PlatformDialogs are the system's own;
// the application object shows its dialogs through the ones it was made with, and a file dialog
// through the application object's (the system's own while there is none).
class ISystemDialogs {
 public:
  virtual ~ISystemDialogs() = default;
  // The user's choice, or nothing when the dialog was cancelled.
  virtual std::optional<TFileDialogAnswer> RunFileDialog(const TFileDialogRequest& request) = 0;
  // A message box with the error icon and a single OK button, owned by owner and centred on it
  // (on the screen when there is none). Texts are bytes, passed unchanged.
  virtual void ShowErrorBox(const TForm* owner, const std::string& caption,
                            const std::string& text) = 0;
};

ISystemDialogs& PlatformDialogs();

}  // namespace vindrel
