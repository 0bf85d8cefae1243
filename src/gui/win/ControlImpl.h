#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "gui/vcl/Control.h"

namespace vindrel {

// The native window behind a control, destroyed with the control. Each control's window carries
// its TControl in a window property, so that notifications find their way back to it.
class TControlImpl {
 public:
  explicit TControlImpl(HWND handle) : handle_(handle) {}
  virtual ~TControlImpl();
  TControlImpl(const TControlImpl&) = delete;
  TControlImpl& operator=(const TControlImpl&) = delete;
  HWND Handle() const { return handle_; }

  // What assistive technology learns of the control beyond the system's standard object for its
  // window (WinAccessible.h): its role (0: the standard object's), its value (none: the standard
  // object's), and the place of its caret on the screen (none: it has no caret).
  virtual long AccessibleRole() const { return 0; }
  virtual std::optional<std::string> AccessibleValue() const { return std::nullopt; }
  virtual std::optional<RECT> CaretRect() const { return std::nullopt; }

 private:
  HWND handle_;
};

inline HWND HandleOf(const TControl& control) {
  return control.Impl().Handle();
}

// The control a window of ours belongs to, nullptr for any other window.
TControl* ControlOf(HWND handle);

// A child window inside the parent control's window, in the window font.
HWND CreateChildWindow(TWinControl* parent, const char* window_class, const char* text, DWORD style,
                       DWORD ex_style = 0);

// The module instance and our own window classes (a form, a bevel, a gauge), registered once.
HINSTANCE Instance();
inline constexpr const char* kFormClass = "VindrelForm";
inline constexpr const char* kBevelClass = "VindrelBevel";
inline constexpr const char* kGaugeClass = "VindrelGauge";
void RegisterWindowClasses();

// The window's font ("MS Sans Serif", -11 at 96 dpi, no smoothing so that the gauge's inverted
// text stays crisp), shared by every control; WM_SETFONT for each window created after it.
HFONT WindowFont();
void SetWindowFont(const std::string& name, int height);

// Sends the form the controls' notifications that arrive at a group box (its children's clicks,
// changes and list requests), and answers that they come in ANSI.
void ForwardNotificationsToForm(HWND group_box);

// Handlers of a form for the notifications of its controls (in WinForm.cpp, WinMemo.cpp,
// WinStringGrid.cpp).
LRESULT GridNotification(NMHDR& header);
void MemoChanged(HWND editor);

}  // namespace vindrel
