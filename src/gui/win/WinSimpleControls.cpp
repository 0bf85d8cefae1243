// The Win32 side of the group box (a BUTTON with BS_GROUPBOX that hands its children's
// notifications to the form), the push button (BUTTON), and the bevel (a lowered one-pixel box
// of our own class that lets the mouse through).
#include "gui/vcl/Bevel.h"
#include "gui/vcl/Button.h"
#include "gui/vcl/GroupBox.h"
#include "gui/win/ControlImpl.h"

namespace vindrel {

namespace {

// A caption with no keyboard accelerator: a '&' shows as itself.
std::string PlainCaption(const std::string& caption) {
  std::string shown;
  for (char c : caption) {
    shown += c;
    if (c == '&') shown += '&';
  }
  return shown;
}

}  // namespace

LRESULT CALLBACK BevelProc(HWND handle, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_NCHITTEST:
      return HTTRANSPARENT;
    case WM_ERASEBKGND:
      return 1;  // only the frame is ours; what lies inside is the gauge's
    case WM_PAINT: {
      PAINTSTRUCT paint;
      const HDC dc = BeginPaint(handle, &paint);
      RECT area;
      GetClientRect(handle, &area);
      const int r = area.right - 1, b = area.bottom - 1;
      const HGDIOBJ old = SelectObject(dc, GetStockObject(DC_PEN));
      SetDCPenColor(dc, GetSysColor(COLOR_BTNSHADOW));
      MoveToEx(dc, 0, b, nullptr);
      LineTo(dc, 0, 0);
      LineTo(dc, r + 1, 0);
      SetDCPenColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
      MoveToEx(dc, r, 1, nullptr);
      LineTo(dc, r, b);
      LineTo(dc, -1, b);
      SelectObject(dc, old);
      EndPaint(handle, &paint);
      return 0;
    }
    default:
      return DefWindowProcA(handle, message, wparam, lparam);
  }
}

TGroupBox::TGroupBox(TWinControl* parent, std::string name) : TWinControl(parent, std::move(name)) {
  const HWND box =
      CreateChildWindow(parent, "BUTTON", "", BS_GROUPBOX | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT);
  ForwardNotificationsToForm(box);
  AttachImpl(std::make_unique<TControlImpl>(box));
}

TGroupBox::~TGroupBox() = default;

void TGroupBox::SetCaption(const std::string& caption) {
  caption_ = caption;
  SetWindowTextA(HandleOf(*this), PlainCaption(caption).c_str());
  CaptionChanged();
}

TButton::TButton(TWinControl* parent, std::string name) : TControl(parent, std::move(name)) {
  const HWND button = CreateChildWindow(parent, "BUTTON", "", BS_PUSHBUTTON | WS_TABSTOP);
  AttachImpl(std::make_unique<TControlImpl>(button));
}

TButton::~TButton() = default;

void TButton::SetCaption(const std::string& caption) {
  caption_ = caption;
  SetWindowTextA(HandleOf(*this), PlainCaption(caption).c_str());
  CaptionChanged();
}

TBevel::TBevel(TWinControl* parent, std::string name) : TControl(parent, std::move(name)) {
  AttachImpl(std::make_unique<TControlImpl>(CreateChildWindow(parent, kBevelClass, "", 0)));
}

TBevel::~TBevel() = default;

}  // namespace vindrel
