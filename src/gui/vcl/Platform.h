#pragma once

#include <optional>
#include <string>

#include "gui/vcl/FileDialogs.h"

namespace vindrel {
class TForm;
}

// What a backend provides beside the widgets of the control classes: the system's modal file
// dialog and message box. Each returns only when the user has closed it.
namespace vindrel::platform {

std::optional<TFileDialogAnswer> RunFileDialog(const TFileDialogRequest& request);

// A modal message box with the error icon and a single OK button, owned by the window owner and
// centred on it (on the screen when there is none). Texts are bytes, passed unchanged; each
// backend decides how they are shown.
void ShowErrorBox(const TForm* owner, const std::string& caption, const std::string& text);

}  // namespace vindrel::platform
