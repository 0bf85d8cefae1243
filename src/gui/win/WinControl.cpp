// The Win32 side of TControl: the native window's ownership and placement, the window classes,
// the shared font.
#include <windows.h>

#include <commctrl.h>

#include "gui/win/ControlImpl.h"
#include "gui/win/WinAccessible.h"

namespace vindrel {

namespace {
constexpr const char* kControlProperty = "VindrelControl";
}  // namespace

TControlImpl::~TControlImpl() {
  if (handle_ == nullptr || !IsWindow(handle_)) return;
  RemovePropA(handle_, kControlProperty);
  DestroyWindow(handle_);
}

void TControl::ImplDeleter::operator()(TControlImpl* impl) const {
  delete impl;
}

void TControl::AttachImpl(std::unique_ptr<TControlImpl> impl) {
  impl_.reset(impl.release());
  SetPropA(impl_->Handle(), kControlProperty, this);
  if (GetParent(impl_->Handle()) != nullptr) AnswerAccessibilityQueries(impl_->Handle());
  PlaceWidget();
}

void TControl::ShowAccessibleName() {
  // Nothing to hand over: the window's accessible object asks for the name when it is asked.
}

void TControl::PlaceWidget() {
  const HWND handle = impl_->Handle();
  if (handle == nullptr || GetParent(handle) == nullptr) return;  // a form sizes its client area
  MoveWindow(handle, left_, top_, width_, height_, TRUE);
}

TControl* ControlOf(HWND handle) {
  return handle == nullptr ? nullptr : static_cast<TControl*>(GetPropA(handle, kControlProperty));
}

HINSTANCE Instance() {
  return GetModuleHandleA(nullptr);
}

namespace {
HFONT& Font() {
  static HFONT font = nullptr;
  return font;
}
}  // namespace

HFONT WindowFont() {
  if (Font() == nullptr) SetWindowFont("MS Sans Serif", -11);
  return Font();
}

void SetWindowFont(const std::string& name, int height) {
  static std::string font_name;
  static int font_height = 0;
  if (Font() != nullptr && name == font_name && height == font_height) return;
  font_name = name;
  font_height = height;
  const HFONT font = CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                 OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                                 DEFAULT_PITCH | FF_DONTCARE, name.c_str());
  if (font == nullptr) return;
  // The old font stays alive: windows made before may still use it until they are told.
  Font() = font;
}

HWND CreateChildWindow(TWinControl* parent, const char* window_class, const char* text, DWORD style,
                       DWORD ex_style) {
  const HWND parent_handle = HandleOf(*parent);
  const HWND handle =
      CreateWindowExA(ex_style, window_class, text, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style,
                      0, 0, 0, 0, parent_handle, nullptr, Instance(), nullptr);
  SendMessageA(handle, WM_SETFONT, reinterpret_cast<WPARAM>(WindowFont()), FALSE);
  return handle;
}

namespace {

LRESULT CALLBACK GroupBoxProc(HWND handle, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                              DWORD_PTR) {
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
      return SendMessageA(GetAncestor(handle, GA_ROOT), message, wparam, lparam);
    case WM_NOTIFYFORMAT:
      return NFR_ANSI;
    case WM_ERASEBKGND: {  // a group box holds its controls: its inside is its own to fill
      RECT area;
      GetClientRect(handle, &area);
      FillRect(reinterpret_cast<HDC>(wparam), &area, GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    default:
      return DefSubclassProc(handle, message, wparam, lparam);
  }
}

}  // namespace

void ForwardNotificationsToForm(HWND group_box) {
  SetWindowSubclass(group_box, GroupBoxProc, 1, 0);
}

}  // namespace vindrel
