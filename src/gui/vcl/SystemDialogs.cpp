/*
 * Joins the ISystemDialogs interface to the backend's free functions, which keep no state here.
 */
#include "gui/vcl/SystemDialogs.h"

#include "gui/vcl/Platform.h"

namespace vindrel {

namespace {

// The backend's dialogs.
class TPlatformDialogs final : public ISystemDialogs {
 public:
  std::optional<TFileDialogAnswer> RunFileDialog(const TFileDialogRequest& request) override {
    return platform::RunFileDialog(request);
  }
  void ShowErrorBox(const TForm* owner, const std::string& caption,
                    const std::string& text) override {
    platform::ShowErrorBox(owner, caption, text);
  }
};

}  // namespace

ISystemDialogs& PlatformDialogs() {
  // Made at the first call and kept until the program ends, so callers may hold the reference.
  static TPlatformDialogs dialogs;
  return dialogs;
}

}  // namespace vindrel
