// Draws the README's picture of the Windows build: the window with a list loaded and a script
// generated, through the same buttons a user clicks, grabbed from the screen as a 24-bit BMP.
// Run under wine on Xvfb (scripts/test-windows.sh turns it into docs/screenshot-wine.png).
// Usage: window_win_screenshot OUTPUT.bmp
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "gui/app/MainIcon.h"
#include "support/TempDir.h"
#include "support/WinWindowUnderTest.h"

using namespace vindrel;

namespace {

// Copies the window as it stands on the screen into a bitmap and writes that out as two headers
// followed by rows of pixels. Since the source is the screen and not the window's own drawing,
// whatever covers the window would be in the picture, so main loads the texts, raises the window
// and lets it paint before calling this.
bool SaveWindowPicture(HWND window, const char* path) {
  RECT outer{};
  GetWindowRect(window, &outer);
  const int width = outer.right - outer.left, height = outer.bottom - outer.top;
  const HDC screen = GetDC(nullptr);
  const HDC copy = CreateCompatibleDC(screen);
  const HBITMAP bits = CreateCompatibleBitmap(screen, width, height);
  const HGDIOBJ old = SelectObject(copy, bits);
  BitBlt(copy, 0, 0, width, height, screen, outer.left, outer.top, SRCCOPY);
  // GetDIBits requires a bitmap that is not selected into a device context, so the old one goes
  // back first.
  SelectObject(copy, old);

  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = width;
  info.biHeight = height;  // bottom row first, as a BMP file has it
  info.biPlanes = 1;
  info.biBitCount = 24;
  // BMP rows are padded to a multiple of 4 bytes: a width of 593 needs 1779 bytes and gets 1780.
  const int stride = (width * 3 + 3) & ~3;
  std::vector<char> pixels(static_cast<std::size_t>(stride) * height);
  // At 24 bits there is no colour table, so the bare header can stand in for a BITMAPINFO.
  GetDIBits(copy, bits, 0, height, pixels.data(), reinterpret_cast<BITMAPINFO*>(&info),
            DIB_RGB_COLORS);
  DeleteObject(bits);
  DeleteDC(copy);
  ReleaseDC(nullptr, screen);

  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;  // "BM"
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file), sizeof file);
  out.write(reinterpret_cast<const char*>(&info), sizeof info);
  out.write(pixels.data(), static_cast<std::streamsize>(pixels.size()));
  // A failed open leaves the stream failed through the writes, so it is reported here too.
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: window_win_screenshot OUTPUT.bmp\n");
    return 2;
  }
  test::TempDir dir;
  test::WindowUnderTest window;
  Application->SetIcon(MAINICON);
  TForm1& form = window.Form();
  const auto icon = LoadIconA(GetModuleHandleA(nullptr), "MAINICON");
  SendMessageA(test::Handle(form), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  SendMessageA(test::Handle(form), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  test::ScriptedDialogs dialogs;
  // Answers are queued in the order the dialogs will ask: the list for Button2, then the template
  // for Button3.
  dialogs.Confirm(dir.Write("personal.skv",
                            "anna;Anna Berg;Ekonomi\r\n"
                            "bengt;Bengt Åström;Lager\r\n"
                            "cecilia;Cecilia Öberg;Ekonomi\r\n"
                            "david;David Ek;IT\r\n"
                            "eva;Eva Lind;Försäljning\r\n"
                            "fredrik;Fredrik Nyström;Lager\r\n"
                            "gunilla;Gunilla Holm;IT\r\n"));
  // Bracketed numbers pick fields counted from zero, so anna's second line becomes "net localgroup
  // Ekonomi anna /add".
  dialogs.Confirm(dir.Write("konton.skt",
                            "net user [00] * /add /fullname:\"[01]\"\r\n"
                            "net localgroup [02] [00] /add\r\n"));
  // SendMessageA returns once the click is handled, so Button4 finds both texts loaded.
  for (TButton* button : {&form.Button2, &form.Button3, &form.Button4}) {
    SendMessageA(test::Handle(*button), BM_CLICK, 0, 0);
  }
  SetForegroundWindow(test::Handle(form));
  RedrawWindow(test::Handle(form), nullptr, nullptr,
               RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  // About one second of pumping, 20 rounds of 50 ms, lets late paints reach the screen before the
  // grab.
  for (int i = 0; i < 20; ++i) {
    test::PumpMessages();
    Sleep(50);
  }
  if (!SaveWindowPicture(test::Handle(form), argv[1])) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
