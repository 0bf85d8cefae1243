#pragma once

#include <optional>
#include <string>

#include "gui/vcl/FileDialogs.h"

// What a backend provides beside the widgets of the control classes: the system's modal file
// dialog and message box. Each returns only when the user has closed it.
namespace vindrel::platform {

std::optional<TFileDialogAnswer> RunFileDialog(const TFileDialogRequest& request);

// A modal message box with the error icon and a single OK button. Texts are bytes, passed
// unchanged; each backend decides how they are shown.
void ShowErrorBox(const std::string& caption, const std::string& text);

}  // namespace vindrel::platform
