/*
 * Owns the forms and leads failures from click handlers to the error box. DeliverClick runs the
 * handler, synchronizes the sender's form, then passes a caught exception to ShowException, which
 * sorts it by type. ShowErrorBox hands the resulting text to the dialogs object chosen at
 * construction.
 */
#include "gui/vcl/Application.h"

#include "core/base/Errors.h"
#include "gui/vcl/Control.h"
#include "gui/vcl/Form.h"

namespace vindrel {

TApplication* Application = nullptr;

TApplication::TApplication(int& argc, char** argv, ISystemDialogs& dialogs)
    : TApplication(argc, argv) {
  dialogs_ = &dialogs;
}

void TApplication::AddForm(std::unique_ptr<TForm> form) {
  forms_.push_back(std::move(form));
}

void TApplication::DeliverClick(TControl& sender, const std::function<void()>& handler) {
  // Held beyond the catch block, so the controls are synchronized before the modal box opens.
  std::exception_ptr failure;
  try {
    handler();
  } catch (...) {
    failure = std::current_exception();
  }
  if (TForm* form = sender.Form()) form->SynchronizeControls();
  if (failure) ShowException(failure);
}

void TApplication::ShowException(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const EAbort&) {
    // ends an operation silently
  } catch (const std::exception& e) {
    ShowErrorBox(FailureMessage(e));
  } catch (...) {
    ShowErrorBox("Unknown failure");
  }
}

void TApplication::ShowErrorBox(const std::string& message) {
  // Owned by the main window, as the box stands over what the operation left in it.
  dialogs_->ShowErrorBox(MainForm(), title_, ErrorBoxText(message));
}

}  // namespace vindrel
