// The Win32 side of TGauge: a window of our own class, painted with GDI off-screen and shown in
// one piece. Ground in clWindow, the bar in clWindowText, and the percentage centred, drawn by
// inverting the pixels under its glyphs (the glyphs in white on black, XOR-ed onto the picture),
// so that it reads on both and changes colour where it straddles the end of the bar. To
// assistive technology a progress bar whose value is the percentage shown.
#include <windows.h>

#include <oleacc.h>

#include <cstdio>
#include <optional>
#include <string>

#include "gui/vcl/Gauge.h"
#include "gui/win/ControlImpl.h"

namespace vindrel {

namespace {

void PaintGauge(HWND handle, HDC target) {
  auto* gauge = dynamic_cast<TGauge*>(ControlOf(handle));
  if (gauge == nullptr) return;
  RECT area;
  GetClientRect(handle, &area);
  const int width = area.right, height = area.bottom;
  if (width <= 0 || height <= 0) return;

  const HDC picture = CreateCompatibleDC(target);
  const HBITMAP picture_bits = CreateCompatibleBitmap(target, width, height);
  const HGDIOBJ old_picture = SelectObject(picture, picture_bits);
  FillRect(picture, &area, GetSysColorBrush(COLOR_WINDOW));
  const int percent = gauge->Model().Percent();
  const RECT bar{0, 0, width * percent / 100, height};
  FillRect(picture, &bar, GetSysColorBrush(COLOR_WINDOWTEXT));

  const HDC glyphs = CreateCompatibleDC(target);
  const HBITMAP glyph_bits = CreateCompatibleBitmap(target, width, height);
  const HGDIOBJ old_glyphs = SelectObject(glyphs, glyph_bits);
  FillRect(glyphs, &area, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  const HGDIOBJ old_font = SelectObject(glyphs, WindowFont());
  SetTextColor(glyphs, RGB(255, 255, 255));
  SetBkMode(glyphs, TRANSPARENT);
  char text[16];
  std::snprintf(text, sizeof text, "%d%%", percent);
  RECT text_area = area;
  DrawTextA(glyphs, text, -1, &text_area, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  BitBlt(picture, 0, 0, width, height, glyphs, 0, 0, SRCINVERT);

  BitBlt(target, 0, 0, width, height, picture, 0, 0, SRCCOPY);

  SelectObject(glyphs, old_font);
  SelectObject(glyphs, old_glyphs);
  DeleteObject(glyph_bits);
  DeleteDC(glyphs);
  SelectObject(picture, old_picture);
  DeleteObject(picture_bits);
  DeleteDC(picture);
}

// The gauge's window: a progress bar, its value the percentage shown ("40%").
class GaugeImpl final : public TControlImpl {
 public:
  GaugeImpl(HWND handle, const TGaugeModel& model) : TControlImpl(handle), model_(model) {}
  long AccessibleRole() const override { return ROLE_SYSTEM_PROGRESSBAR; }
  std::optional<std::string> AccessibleValue() const override {
    return std::to_string(model_.Percent()) + "%";
  }

 private:
  const TGaugeModel& model_;
};

}  // namespace

LRESULT CALLBACK GaugeProc(HWND handle, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // the paint covers every pixel
    case WM_PAINT: {
      PAINTSTRUCT paint;
      const HDC dc = BeginPaint(handle, &paint);
      PaintGauge(handle, dc);
      EndPaint(handle, &paint);
      return 0;
    }
    default:
      return DefWindowProcA(handle, message, wparam, lparam);
  }
}

TGauge::TGauge(TWinControl* parent, std::string name) : TControl(parent, std::move(name)) {
  AttachImpl(std::make_unique<GaugeImpl>(CreateChildWindow(parent, kGaugeClass, "", 0), model_));
  // Painted inside the call that made the redraw due, without the message loop; a hidden gauge
  // is painted when it is shown. Assistive technology is told of the new value either way.
  model_.SetRedraw([this] {
    const HWND handle = HandleOf(*this);
    NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, handle, OBJID_CLIENT, CHILDID_SELF);
    if (!IsWindowVisible(handle)) return;
    const HDC dc = GetDC(handle);
    PaintGauge(handle, dc);
    ReleaseDC(handle, dc);
    ValidateRect(handle, nullptr);
  });
}

TGauge::~TGauge() {
  model_.SetRedraw({});
}

}  // namespace vindrel
