#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/vcl/SystemDialogs.h"

namespace vindrel {

class TForm;
class TControl;

// The one application object: the platform's start-up, the title (the window title, the error
// boxes' caption, the task bar's text), the icon, the forms it owns, the message loop, and the
// place where a failure that leaves a click handler is caught and shown in the error box.
class TApplication {
 public:
  // Starts the platform's application (or joins one that a test already started), showing its
  // dialogs and error boxes through the system's own.
  TApplication(int& argc, char** argv);
  // The same, showing them through dialogs, which must outlive the application object.
  TApplication(int& argc, char** argv, ISystemDialogs& dialogs);
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  void Initialize() {}
  void SetTitle(const std::string& title);
  const std::string& Title() const { return title_; }
  // The icon as an XPM picture (rows of text), shown by the task bar and the window frame.
  void SetIcon(const char* const* xpm);

  // Creates a form; the first one created is the main window. The application owns it.
  template <class F>
  void CreateForm(F*& form) {
    auto owned = std::make_unique<F>();
    form = owned.get();
    AddForm(std::move(owned));
  }
  TForm* MainForm() const { return forms_.empty() ? nullptr : forms_.front().get(); }
  // Shows the main window and handles messages until it is closed; returns the exit code 0.
  int Run();

  // Runs a click handler of a control: a failure that leaves it is caught here (EAbort shows
  // nothing, any other failure its message in the error box), after the window's controls have
  // been brought up to date so the box stands over what the operation left.
  void DeliverClick(TControl& sender, const std::function<void()>& handler);
  // The error box for a caught failure; nothing for EAbort.
  void ShowException(std::exception_ptr failure);
  // A modal error box with caption Title() and the text with ErrorBoxText's "." rule.
  void ShowErrorBox(const std::string& message);
  // The dialogs this application shows its file dialogs and error boxes through.
  ISystemDialogs& Dialogs() const { return *dialogs_; }

 private:
  void AddForm(std::unique_ptr<TForm> form);

  struct Platform;  // backend
  std::unique_ptr<Platform> platform_;
  ISystemDialogs* dialogs_ = &PlatformDialogs();
  std::string title_;
  std::vector<std::unique_ptr<TForm>> forms_;  // destroyed before the platform
};

// The application object while one exists.
extern TApplication* Application;

}  // namespace vindrel
