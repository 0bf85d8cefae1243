// The Win32 side of TApplication: the common controls, the window classes, the icon (the
// MAINICON resource of the program), the message loop with the dialog keys (Tab moves the
// focus), and the error box (MessageBoxA).
#include <windows.h>

#include <commctrl.h>

#include "gui/vcl/Application.h"
#include "gui/vcl/Form.h"
#include "gui/vcl/Platform.h"
#include "gui/win/ControlImpl.h"

namespace vindrel {

LRESULT CALLBACK FormProc(HWND, UINT, WPARAM, LPARAM);   // WinForm.cpp
LRESULT CALLBACK BevelProc(HWND, UINT, WPARAM, LPARAM);  // WinSimpleControls.cpp
LRESULT CALLBACK GaugeProc(HWND, UINT, WPARAM, LPARAM);  // WinGauge.cpp

struct TApplication::Platform {
  HICON icon = nullptr;
};

void RegisterWindowClasses() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  WNDCLASSEXA form{};
  form.cbSize = sizeof form;
  form.lpfnWndProc = FormProc;
  form.hInstance = Instance();
  form.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  form.lpszClassName = kFormClass;
  RegisterClassExA(&form);

  WNDCLASSEXA bevel = form;
  bevel.lpfnWndProc = BevelProc;
  bevel.hbrBackground = nullptr;
  bevel.lpszClassName = kBevelClass;
  RegisterClassExA(&bevel);

  WNDCLASSEXA gauge = bevel;
  gauge.lpfnWndProc = GaugeProc;
  gauge.lpszClassName = kGaugeClass;
  RegisterClassExA(&gauge);
}

TApplication::TApplication(int&, char**) : platform_(std::make_unique<Platform>()) {
  RegisterWindowClasses();
  Application = this;
}

TApplication::~TApplication() {
  forms_.clear();
  if (Application == this) Application = nullptr;
}

void TApplication::SetTitle(const std::string& title) {
  title_ = title;
}

void TApplication::SetIcon(const char* const*) {
  // The picture is the program's MAINICON resource, made from the same XPM at build time; a
  // program without one (a test) keeps the system's default.
  // The main window takes it when shown (Run).
  platform_->icon = LoadIconA(Instance(), "MAINICON");
}

int TApplication::Run() {
  TForm* main = MainForm();
  if (main == nullptr) return 0;
  if (platform_->icon) {
    SendMessageA(HandleOf(*main), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(platform_->icon));
    SendMessageA(HandleOf(*main), WM_SETICON, ICON_SMALL,
                 reinterpret_cast<LPARAM>(platform_->icon));
  }
  main->Show();
  MSG message{};
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    if (IsDialogMessageA(HandleOf(*main), &message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}

void platform::ShowErrorBox(const TForm* owner, const std::string& caption,
                            const std::string& text) {
  // The system centres a message box on its owner.
  MessageBoxA(owner ? HandleOf(*owner) : GetActiveWindow(), text.c_str(), caption.c_str(),
              MB_OK | MB_ICONERROR);
}

}  // namespace vindrel
