// The Win32 side of TForm: a top-level window of our own class. A fixed frame has no sizing
// border and no maximise box; the client area is the form's, the outer size follows from it.
// Shown centred on the primary screen by its outer size; closing hides it and, for the main
// window, ends the message loop.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>

#include "gui/vcl/Application.h"
#include "gui/vcl/Button.h"
#include "gui/vcl/Form.h"
#include "gui/win/ControlImpl.h"

namespace vindrel {

namespace {

DWORD FrameStyle(bool fixed, unsigned icons) {
  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN;
  if (icons & biSystemMenu) style |= WS_SYSMENU;
  if (icons & biMinimize) style |= WS_MINIMIZEBOX;
  if ((icons & biMaximize) && !fixed) style |= WS_MAXIMIZEBOX;
  if (!fixed) style |= WS_THICKFRAME;
  return style;
}

// Outer size for a client area, with the frame the style gives.
SIZE OuterSize(HWND handle, int client_width, int client_height) {
  RECT rect{0, 0, client_width, client_height};
  AdjustWindowRectEx(&rect, static_cast<DWORD>(GetWindowLongPtrA(handle, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrA(handle, GWL_EXSTYLE)));
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

void ApplyFrame(TForm& form) {
  const HWND handle = HandleOf(form);
  SetWindowLongPtrA(handle, GWL_STYLE, FrameStyle(form.FixedFrame(), form.BorderIcons()));
  const SIZE outer = OuterSize(handle, form.ClientWidth(), form.ClientHeight());
  SetWindowPos(handle, nullptr, 0, 0, outer.cx, outer.cy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// Left and top that centre the outer rectangle on the primary screen, never above or left of it.
void CentreOnPrimaryScreen(HWND handle) {
  RECT outer{};
  GetWindowRect(handle, &outer);
  const int width = outer.right - outer.left, height = outer.bottom - outer.top;
  const int left = std::max(0, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
  const int top = std::max(0, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
  SetWindowPos(handle, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CALLBACK SetFontOfWindow(HWND child, LPARAM font) {
  SendMessageA(child, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
  return TRUE;
}

void SetFontOfChildren(HWND parent, HFONT font) {
  EnumChildWindows(parent, SetFontOfWindow, reinterpret_cast<LPARAM>(font));
}

// Puts the windows of a parent's focusable children in tab order (the z-order that the dialog
// keys follow), containers' children in their place. Below them lie the others (bevels, gauges),
// a later one above an earlier one, so that a gauge is not clipped by the bevel around it.
void OrderChildren(const TWinControl& parent) {
  for (TControl* c : parent.TabOrderedControls()) {
    SetWindowPos(HandleOf(*c), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (auto* container = dynamic_cast<TWinControl*>(c)) OrderChildren(*container);
  }
  const std::vector<TControl*>& all = parent.Controls();
  for (auto c = all.rbegin(); c != all.rend(); ++c) {
    if ((*c)->TabOrder() >= 0) continue;
    SetWindowPos(HandleOf(**c), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

}  // namespace

LRESULT CALLBACK FormProc(HWND handle, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND: {
      const HWND from = reinterpret_cast<HWND>(lparam);
      if (HIWORD(wparam) == BN_CLICKED) {
        if (auto* button = dynamic_cast<TButton*>(ControlOf(from))) button->Click();
        return 0;
      }
      if (HIWORD(wparam) == EN_CHANGE) MemoChanged(from);
      return 0;
    }
    case WM_NOTIFY:
      return GridNotification(*reinterpret_cast<NMHDR*>(lparam));
    case WM_NOTIFYFORMAT:
      return NFR_ANSI;
    case WM_ERASEBKGND: {
      RECT area;
      GetClientRect(handle, &area);
      FillRect(reinterpret_cast<HDC>(wparam), &area, GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case WM_CLOSE: {
      // Closing asks nothing: the window goes, and with the main window the message loop.
      ShowWindow(handle, SW_HIDE);
      if (Application && ControlOf(handle) == Application->MainForm()) PostQuitMessage(0);
      return 0;
    }
    default:
      return DefWindowProcA(handle, message, wparam, lparam);
  }
}

TForm::TForm(std::string name) : TWinControl(nullptr, std::move(name)) {
  RegisterWindowClasses();
  const HWND handle = CreateWindowExA(WS_EX_CONTROLPARENT | WS_EX_APPWINDOW, kFormClass, "",
                                      FrameStyle(fixed_frame_, border_icons_), CW_USEDEFAULT,
                                      CW_USEDEFAULT, 0, 0, nullptr, nullptr, Instance(), nullptr);
  AttachImpl(std::make_unique<TControlImpl>(handle));
}

TForm::~TForm() = default;

void TForm::SetCaption(const std::string& caption) {
  caption_ = caption;
  SetWindowTextA(HandleOf(*this), caption.c_str());
}

void TForm::SetClientSize(int width, int height) {
  client_width_ = width;
  client_height_ = height;
  ApplyFrame(*this);
}

void TForm::SetFixedFrame(bool fixed) {
  fixed_frame_ = fixed;
  ApplyFrame(*this);
}

void TForm::SetBorderIcons(unsigned icons) {
  border_icons_ = icons;
  ApplyFrame(*this);
}

void TForm::SetFont(const std::string& name, int height) {
  SetWindowFont(name, height);
  SendMessageA(HandleOf(*this), WM_SETFONT, reinterpret_cast<WPARAM>(WindowFont()), FALSE);
  SetFontOfChildren(HandleOf(*this), WindowFont());
}

void TForm::SetColor(TColor) {
  // The class background is clBtnFace (COLOR_BTNFACE), the only colour a form here takes.
}

void TForm::Show() {
  const HWND handle = HandleOf(*this);
  ApplyTabChain();
  if (!GetPropA(handle, "VindrelPlaced")) {
    SetPropA(handle, "VindrelPlaced", handle);
    CentreOnPrimaryScreen(handle);
  }
  ShowWindow(handle, SW_SHOW);
  UpdateWindow(handle);
}

void TForm::Close() {
  SendMessageA(HandleOf(*this), WM_CLOSE, 0, 0);
}

bool TForm::Visible() const {
  return IsWindowVisible(HandleOf(*this)) != FALSE;
}

void TForm::ApplyTabChain() {
  OrderChildren(*this);
}

}  // namespace vindrel
