// The window on native Win32 controls, under wine on Xvfb: its definition as the system sees it,
// every handler driven end to end through its button's BN_CLICKED with scripted dialog answers,
// the saved files compared byte for byte, the grid of a million rows and its selection moved by
// keys and clicks, the gauge's pixels, and the real error box (MessageBoxA), shown once per
// failure.
#include <windows.h>

#include <Scintilla.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/LineFile.h"
#include "support/TempDir.h"
#include "support/WinWindowUnderTest.h"

namespace vindrel {
namespace {

using test::GridCell;
using test::GridColumns;
using test::GridHeader;
using test::GridRows;
using test::Handle;
using test::WindowText;

// A click as the user makes it: the button's own BN_CLICKED, through the group box to the form.
void Click(TButton& button) {
  SendMessageA(Handle(button), BM_CLICK, 0, 0);
}

class WindowTest : public ::testing::Test {
 protected:
  test::TempDir dir_;
  test::WindowUnderTest window_;
  TForm1& form_ = window_.Form();
  test::ScriptedDialogs dialogs_;
  test::CapturedErrorBoxes boxes_;
};

TEST_F(WindowTest, TheWindowIsAFixedFrameCentredOnTheScreen) {
  const HWND handle = Handle(form_);
  EXPECT_EQ(WindowText(handle), "Vindrel");
  RECT client{};
  GetClientRect(handle, &client);
  EXPECT_EQ(client.right, 593);
  EXPECT_EQ(client.bottom, 369);
  const LONG_PTR style = GetWindowLongPtrA(handle, GWL_STYLE);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME);
  RECT outer{};
  GetWindowRect(handle, &outer);
  EXPECT_EQ(outer.left,
            std::max(0L, (GetSystemMetrics(SM_CXSCREEN) - (outer.right - outer.left)) / 2));
  EXPECT_EQ(outer.top,
            std::max(0L, (GetSystemMetrics(SM_CYSCREEN) - (outer.bottom - outer.top)) / 2));
}

TEST_F(WindowTest, ControlsAreTheNativeOnesInTheirPlaces) {
  struct Expected {
    TControl* control;
    const char* window_class;
    const char* text;
    RECT place;  // left, top, right, bottom in the parent's client area
  };
  const Expected controls[] = {
      {&form_.GroupBox1, "Button", "Lista", {8, 8, 273, 361}},
      {&form_.Button2, "Button", "\xD6ppna listfil", {8, 16, 97, 37}},
      {&form_.Lista, "SysListView32", "", {8, 40, 257, 345}},
      {&form_.Gauge2, "VindrelGauge", "", {105, 17, 256, 36}},
      {&form_.Bevel2, "VindrelBevel", "", {104, 16, 257, 37}},
      {&form_.GroupBox2, "Button", "Skriptmall", {280, 8, 585, 121}},
      {&form_.Button3, "Button", "\xD6ppna skriptmall", {8, 16, 97, 37}},
      {&form_.Button5, "Button", "Spara skriptmall", {208, 16, 297, 37}},
      {&form_.SkriptMall, "Scintilla", "", {8, 40, 297, 105}},
      {&form_.GroupBox3, "Button", "Skript", {280, 128, 585, 361}},
      {&form_.Button4, "Button", "Generera skript", {8, 16, 97, 37}},
      {&form_.Button6, "Button", "Spara skript", {208, 16, 297, 37}},
      {&form_.Skript, "Scintilla", "", {8, 40, 297, 225}},
  };
  for (const Expected& e : controls) {
    SCOPED_TRACE(e.control->Name());
    const HWND handle = Handle(*e.control);
    EXPECT_STRCASEEQ(test::ClassOf(handle).c_str(), e.window_class);
    EXPECT_EQ(WindowText(handle), e.text);
    RECT place{};
    GetWindowRect(handle, &place);
    MapWindowPoints(nullptr, GetParent(handle), reinterpret_cast<POINT*>(&place), 2);
    EXPECT_EQ(place.left, e.place.left);
    EXPECT_EQ(place.top, e.place.top);
    EXPECT_EQ(place.right, e.place.right);
    EXPECT_EQ(place.bottom, e.place.bottom);
  }
  for (TMemo* memo : {&form_.SkriptMall, &form_.Skript}) {
    const HWND editor = Handle(*memo);
    const LONG_PTR style = GetWindowLongPtrA(editor, GWL_STYLE);
    EXPECT_TRUE(style & WS_VSCROLL);  // also while the text fits
    EXPECT_FALSE(style & WS_HSCROLL);
    EXPECT_TRUE(style & WS_TABSTOP);
    EXPECT_EQ(SendMessageA(editor, SCI_GETWRAPMODE, 0, 0), SC_WRAP_NONE);
    EXPECT_EQ(SendMessageA(editor, SCI_GETEOLMODE, 0, 0), SC_EOL_CRLF);
    // The window's font, 11 pixels high at this screen (Scintilla takes points).
    char font[64] = {};
    SendMessageA(editor, SCI_STYLEGETFONT, STYLE_DEFAULT, reinterpret_cast<LPARAM>(font));
    EXPECT_STREQ(font, "MS Sans Serif");
    const HDC screen = GetDC(editor);
    EXPECT_EQ(SendMessageA(editor, SCI_STYLEGETSIZEFRACTIONAL, STYLE_DEFAULT, 0),
              MulDiv(11, 7200, GetDeviceCaps(screen, LOGPIXELSY)));
    ReleaseDC(editor, screen);
    // No style byte beside each byte of text; 32-bit positions until a text needs more.
    EXPECT_EQ(SendMessageA(editor, SCI_GETDOCUMENTOPTIONS, 0, 0), SC_DOCUMENTOPTION_STYLES_NONE);
  }
  EXPECT_TRUE(GetWindowLongPtrA(Handle(form_.Lista), GWL_STYLE) & LVS_OWNERDATA);
}

TEST_F(WindowTest, TabMovesThroughTheControlsInTheirOrder) {
  const std::vector<TControl*> expected = {&form_.Button2, &form_.Lista,      &form_.Button3,
                                           &form_.Button5, &form_.SkriptMall, &form_.Button4,
                                           &form_.Button6, &form_.Skript};
  HWND at = Handle(*expected.front());
  for (std::size_t i = 1; i <= expected.size(); ++i) {
    at = GetNextDlgTabItem(Handle(form_), at, FALSE);
    EXPECT_EQ(at, Handle(*expected[i % expected.size()])) << "after " << expected[i - 1]->Name();
  }
}

// A key as the window's message loop delivers it: the dialog keys first, then the control.
void Press(HWND form, WPARAM key, bool control = false) {
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[VK_CONTROL] = keys[VK_LCONTROL] = control ? 0x80 : 0;
  SetKeyboardState(keys);
  for (const UINT message : {WM_KEYDOWN, WM_KEYUP}) {
    // Repeat count 1; a key going up was down before and is being released.
    const LPARAM flags = message == WM_KEYUP ? static_cast<LPARAM>(0xC0000001u) : 1;
    MSG delivered{GetFocus(), message, key, flags, 0, {}};
    if (!IsDialogMessageA(form, &delivered)) {
      TranslateMessage(&delivered);
      DispatchMessageA(&delivered);
    }
    test::PumpMessages();
  }
  keys[VK_CONTROL] = keys[VK_LCONTROL] = 0;
  SetKeyboardState(keys);
}

// In an editor Enter breaks the line with CR LF, Ctrl+A selects everything and Tab moves on to
// the next control, as in a text box of the system.
TEST_F(WindowTest, KeysInAnEditorWorkAsInATextBox) {
  const HWND form = Handle(form_);
  const HWND editor = Handle(form_.SkriptMall);
  SetWindowTextA(editor, "ab");
  SetForegroundWindow(form);
  SetFocus(editor);
  Press(form, VK_END, true);
  Press(form, VK_RETURN);
  Press(form, 'C');
  EXPECT_EQ(WindowText(editor), "ab\r\nc");
  EXPECT_EQ(form_.SkriptMall.LineCount(), 2);
  Press(form, 'A', true);
  Press(form, 'D');
  EXPECT_EQ(WindowText(editor), "d");
  Press(form, VK_TAB);
  EXPECT_EQ(GetFocus(), Handle(form_.Button4));
  EXPECT_EQ(WindowText(editor), "d");
}

// Copied and pasted through the clipboard, the bytes stay the ANSI code page's.
TEST_F(WindowTest, TheClipboardCarriesAnEditorsText) {
  const HWND form = Handle(form_);
  const std::string text = "kopia \xE5\xE4\xF6\r\nslut";
  SetWindowTextA(Handle(form_.SkriptMall), text.c_str());
  SetForegroundWindow(form);
  SetFocus(Handle(form_.SkriptMall));
  Press(form, 'A', true);
  Press(form, 'C', true);
  SetFocus(Handle(form_.Skript));
  Press(form, 'V', true);
  EXPECT_EQ(form_.Skript.Text(), text);
  EXPECT_EQ(form_.SkriptMall.Text(), text);
}

// The whole road: list, template, generate, save both, each by its button, every byte checked.
TEST_F(WindowTest, EveryHandlerEndToEnd) {
  // Windows-1252 bytes, shown and written as they are.
  const std::string list = dir_.Write("personal.skv",
                                      "anna;Anna Berg;Ekonomi\r\n"
                                      "bengt;Bengt \xC5str\xF6m;Lager\r\n"
                                      "cecilia;Cecilia \xD6"
                                      "berg;IT");
  const std::string template_text = "net user [00] * /add /fullname:\"[01]\"\r\nrem [02]\r\n";
  const std::string skt = dir_.Write("konton.skt", template_text);
  const std::string expected_script =
      "net user anna * /add /fullname:\"Anna Berg\"\r\nrem Ekonomi\r\n"
      "net user bengt * /add /fullname:\"Bengt \xC5str\xF6m\"\r\nrem Lager\r\n"
      "net user cecilia * /add /fullname:\"Cecilia \xD6"
      "berg\"\r\nrem IT\r\n";

  dialogs_.Confirm(list);
  Click(form_.Button2);
  EXPECT_EQ(GridColumns(form_.Lista), 3);
  EXPECT_EQ(GridHeader(form_.Lista, 0), "00");
  EXPECT_EQ(GridHeader(form_.Lista, 2), "02");
  EXPECT_EQ(GridRows(form_.Lista), 3);
  EXPECT_EQ(GridCell(form_.Lista, 1, 1), "Bengt \xC5str\xF6m");
  EXPECT_EQ(GridCell(form_.Lista, 2, 2), "IT");
  EXPECT_EQ(form_.Gauge2.Model().Percent(), 100);

  dialogs_.Confirm(skt);
  Click(form_.Button3);
  EXPECT_EQ(WindowText(Handle(form_.SkriptMall)), template_text);

  Click(form_.Button4);
  EXPECT_EQ(WindowText(Handle(form_.Skript)), expected_script);
  EXPECT_EQ(form_.Gauge1.Model().Percent(), 100);

  const std::string bat = dir_.File("konton.bat");
  dialogs_.Confirm(bat);
  Click(form_.Button6);
  EXPECT_EQ(test::ReadFileBytes(bat), expected_script);

  const std::string saved_skt = dir_.File("kopia.skt");
  dialogs_.Confirm(saved_skt);
  Click(form_.Button5);
  EXPECT_EQ(test::ReadFileBytes(saved_skt), template_text);

  ASSERT_EQ(dialogs_.Requests().size(), 4u);
  EXPECT_EQ(dialogs_.Requests()[0].title, "\xD6ppna listfil");
  EXPECT_EQ(dialogs_.Requests()[3].file_name, "Skript.skt");
  EXPECT_EQ(dialogs_.Unexpected(), 0);
  EXPECT_TRUE(boxes_.Boxes().empty());
}

// A script longer than the editor takes in one piece arrives whole, with nothing to undo; a
// second generate replaces it.
TEST_F(WindowTest, ALongScriptArrivesWholeAndReplacesTheOneBefore) {
  std::string list, expected_script;
  for (int i = 0; i < 200000; ++i) {
    const std::string host = "host" + std::to_string(i);
    list += host + ";C:\\data\\" + std::to_string(i * 7) + "\r\n";
    expected_script +=
        "xcopy C:\\data\\" + std::to_string(i * 7) + " \\\\" + host + "\\backup /E /I /Y\r\n";
  }
  ASSERT_GT(expected_script.size(), std::size_t{8} << 20);
  dialogs_.Confirm(dir_.Write("lista.skv", list));
  Click(form_.Button2);
  SetWindowTextA(Handle(form_.SkriptMall), "xcopy [01] \\\\[00]\\backup /E /I /Y");
  const HWND editor = Handle(form_.Skript);
  for (int round = 0; round < 2; ++round) {
    Click(form_.Button4);
    const auto length = static_cast<std::size_t>(SendMessageA(editor, SCI_GETLENGTH, 0, 0));
    const auto* text =
        reinterpret_cast<const char*>(SendMessageA(editor, SCI_GETCHARACTERPOINTER, 0, 0));
    ASSERT_EQ(length, expected_script.size()) << "round " << round;
    EXPECT_TRUE(std::string_view(text, length) == expected_script) << "round " << round;
    EXPECT_EQ(SendMessageA(editor, SCI_GETLINECOUNT, 0, 0), 200001);
    EXPECT_EQ(SendMessageA(editor, SCI_CANUNDO, 0, 0), 0);
    EXPECT_EQ(form_.Skript.LineAt(199999),
              "xcopy C:\\data\\1399993 \\\\host199999\\backup /E /I /Y");
  }
  EXPECT_TRUE(boxes_.Boxes().empty());
}

// What the user types is what the handlers read and save.
TEST_F(WindowTest, TypedTextIsSavedAsTyped) {
  SetWindowTextA(Handle(form_.SkriptMall), "echo [00]\r\n\xE5\xE4\xF6");
  const std::string saved = dir_.File("typed.skt");
  dialogs_.Confirm(saved);
  Click(form_.Button5);
  EXPECT_EQ(test::ReadFileBytes(saved), "echo [00]\r\n\xE5\xE4\xF6\r\n");
}

// A character the code page lacks, typed or pasted (by key, message or context menu), is refused
// with an error box naming it, where Scintilla would store "?" (or a stand-in such as "l" for
// "\u0142"); the rest is saved.
TEST_F(WindowTest, ACharacterTheCodePageLacksIsRefusedAndSaid) {
  if (GetACP() != 1252) GTEST_SKIP() << "the expected bytes are Windows-1252's";
  const HWND editor = Handle(form_.Skript);
  SetWindowTextA(editor, "echo s\xE5\r\n");
  SendMessageA(editor, SCI_DOCUMENTEND, 0, 0);
  for (const wchar_t c : std::wstring(L"\u00E4\u2192\u0142\u20AC")) {
    SendMessageW(editor, WM_CHAR, c, 1);
  }
  const std::wstring pasted = L"a\u2192";
  ASSERT_TRUE(OpenClipboard(editor));
  EmptyClipboard();
  const HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (pasted.size() + 1) * sizeof(wchar_t));
  std::copy_n(pasted.c_str(), pasted.size() + 1, static_cast<wchar_t*>(GlobalLock(data)));
  GlobalUnlock(data);
  SetClipboardData(CF_UNICODETEXT, data);
  CloseClipboard();
  SendMessageA(editor, WM_PASTE, 0, 0);
  SendMessageA(editor, WM_COMMAND, 14, 0);  // Paste in the editor's context menu
  test::PumpMessages();
  const std::string saved = dir_.File("skript.bat");
  dialogs_.Confirm(saved);
  Click(form_.Button6);

  EXPECT_EQ(test::ReadFileBytes(saved), "echo s\xE5\r\n\xE4\x80\r\n");
  const std::string lacking =
      " cannot be entered here: this text is kept in Windows-1252, which "
      "has no such character.";
  EXPECT_EQ(boxes_.Texts(), (std::vector<std::string>{"U+2192" + lacking, "U+0142" + lacking,
                                                      "U+2192" + lacking, "U+2192" + lacking}));
}

TEST_F(WindowTest, CancellingADialogChangesNothingAndShowsNothing) {
  SetWindowTextA(Handle(form_.SkriptMall), "keep\r\n");
  for (TButton* button : {&form_.Button2, &form_.Button3, &form_.Button5, &form_.Button6}) {
    dialogs_.Cancel();
    Click(*button);
  }
  EXPECT_EQ(WindowText(Handle(form_.SkriptMall)), "keep\r\n");
  EXPECT_EQ(GridRows(form_.Lista), 1);
  EXPECT_TRUE(boxes_.Boxes().empty());
  EXPECT_EQ(dialogs_.Unexpected(), 0);
}

TEST_F(WindowTest, AFailureShowsOneBoxWithTheMessageAndAFullStop) {
  dialogs_.Confirm(dir_.File("missing.skt"));
  Click(form_.Button3);
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].first, "Vindrel");
  EXPECT_EQ(boxes_.Boxes()[0].second, "File not found.");

  // A save into a folder that is not there: the system's own code 3.
  dialogs_.Confirm(dir_.File("none\\out.bat"));
  Click(form_.Button6);
  ASSERT_EQ(boxes_.Boxes().size(), 2u);
  EXPECT_EQ(boxes_.Boxes()[1].second, "Invalid filename.");
}

// A list refused for its shape is said in the box, naming the file; the grid keeps the rows of
// the list before.
TEST_F(WindowTest, ARefusedListIsSaid) {
  dialogs_.Confirm(dir_.Write("lista.skv", "a;b\r\nc;d\r\n"));
  Click(form_.Button2);
  const std::string broken = dir_.Write("trasig.skv", "x;y\r\nz\r\n");
  dialogs_.Confirm(broken);
  Click(form_.Button2);
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].second,
            "Line 2 of " + broken + " has 1 field, the first line has 2 fields.");
  EXPECT_EQ(GridRows(form_.Lista), 2);
  EXPECT_EQ(GridCell(form_.Lista, 1, 0), "c");
}

TEST_F(WindowTest, AMillionRowsAreListed) {
  std::string list;
  for (int i = 1; i <= 1000000; ++i) list += std::to_string(i) + ";x\r\n";
  dialogs_.Confirm(dir_.Write("big.skv", list));
  Click(form_.Button2);
  EXPECT_EQ(GridRows(form_.Lista), 1000000);
  EXPECT_EQ(GridCell(form_.Lista, 999999, 0), "1000000");
  SendMessageA(Handle(form_.Lista), LVM_ENSUREVISIBLE, 999999, FALSE);
  test::PumpMessages();
  EXPECT_EQ(form_.Gauge2.Model().Percent(), 100);
  EXPECT_TRUE(boxes_.Boxes().empty());
}

// A list of ROWS one-field rows, loaded into the grid through its button.
void LoadRows(test::TempDir& dir, test::ScriptedDialogs& dialogs, TForm1& form, int rows) {
  std::string list;
  for (int i = 0; i < rows; ++i) list += std::to_string(i) + "\r\n";
  dialogs.Confirm(dir.Write("rows.skv", list));
  Click(form.Button2);
  ASSERT_EQ(GridRows(form.Lista), rows);
}

// Row ROW alone selected and focused, as after the user picked it.
void PickRow(HWND grid, int row) {
  LVITEMA item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(grid, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
  item.state = item.stateMask;
  SendMessageA(grid, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  SendMessageA(grid, LVM_SETSELECTIONMARK, 0, row);
}

// A click as the mouse makes it, at a point of the grid's client area; the button is released
// before it is pressed so that no wait for a drag can hold the test.
void ClickAt(HWND grid, POINT at) {
  const LPARAM where = MAKELPARAM(at.x, at.y);
  PostMessageA(grid, WM_LBUTTONUP, 0, where);
  SendMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, where);
  test::PumpMessages();
}

POINT MiddleOfRow(HWND grid, int row) {
  RECT rect{};
  rect.left = LVIR_BOUNDS;
  SendMessageA(grid, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
  return POINT{rect.left + 10, (rect.top + rect.bottom) / 2};
}

// The grid's one selected row after a key or a click: moved, kept where nothing moves, cleared by
// a click beside the rows.
TEST_F(WindowTest, KeysAndClicksMoveTheGridsOneSelectedRow) {
  LoadRows(dir_, dialogs_, form_, 5);
  const HWND grid = Handle(form_.Lista);
  struct Case {
    const char* name;
    int from;
    UINT message;  // WM_KEYDOWN or WM_CHAR; 0: a click instead
    WPARAM key;
    int click_row;  // the row clicked, -1 beside the rows
    int expected;   // the selected row after, -1 none
  };
  const Case cases[] = {
      {"Down", 0, WM_KEYDOWN, VK_DOWN, 0, 1},
      {"Up", 3, WM_KEYDOWN, VK_UP, 0, 2},
      {"Down at the last row", 4, WM_KEYDOWN, VK_DOWN, 0, 4},
      {"Up at the first row", 0, WM_KEYDOWN, VK_UP, 0, 0},
      {"Home", 3, WM_KEYDOWN, VK_HOME, 0, 0},
      {"End", 1, WM_KEYDOWN, VK_END, 0, 4},
      {"Space", 2, WM_KEYDOWN, VK_SPACE, 0, 2},
      {"a key that moves nothing", 2, WM_KEYDOWN, VK_SHIFT, 0, 2},
      {"a typed character: a string grid has no search", 1, WM_CHAR, '3', 0, 1},
      {"click on another row", 0, 0, 0, 3, 3},
      {"click on the selected row", 2, 0, 0, 2, 2},
      {"click beside the rows", 2, 0, 0, -1, -1},
  };
  for (const Case& c : cases) {
    PickRow(grid, c.from);
    if (c.message != 0) {
      SendMessageA(grid, c.message, c.key, 1);
      if (c.message == WM_KEYDOWN) SendMessageA(grid, WM_KEYUP, c.key, 1);
      test::PumpMessages();
    } else if (c.click_row >= 0) {
      ClickAt(grid, MiddleOfRow(grid, c.click_row));
    } else {
      RECT area{};
      GetClientRect(grid, &area);
      ClickAt(grid, POINT{area.right / 2, area.bottom - 3});
    }
    EXPECT_EQ(SendMessageA(grid, LVM_GETSELECTEDCOUNT, 0, 0), c.expected >= 0 ? 1 : 0) << c.name;
    if (c.expected >= 0) {
      EXPECT_TRUE(SendMessageA(grid, LVM_GETITEMSTATE, c.expected, LVIS_SELECTED)) << c.name;
    }
  }
}

// Work a list view does for a row passes through its header (the row's column rectangles), so the
// messages the header gets while the selection moves one row down tell whether the move visits
// every row. They must not grow with the row count.
LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                              DWORD_PTR count) {
  ++*reinterpret_cast<long*>(count);
  return DefSubclassProc(window, message, wparam, lparam);
}

long HeaderMessagesForOneMoveDown(HWND grid) {
  PickRow(grid, 0);
  test::PumpMessages();
  const HWND header = reinterpret_cast<HWND>(SendMessageA(grid, LVM_GETHEADER, 0, 0));
  long count = 0;
  SetWindowSubclass(header, CountingProc, 1, reinterpret_cast<DWORD_PTR>(&count));
  SendMessageA(grid, WM_KEYDOWN, VK_DOWN, 1);
  SendMessageA(grid, WM_KEYUP, VK_DOWN, 1);
  test::PumpMessages();
  RemoveWindowSubclass(header, CountingProc, 1);
  EXPECT_TRUE(SendMessageA(grid, LVM_GETITEMSTATE, 1, LVIS_SELECTED));
  return count;
}

TEST_F(WindowTest, MovingTheSelectionDoesNotVisitEveryRow) {
  LoadRows(dir_, dialogs_, form_, 10);
  const long few = HeaderMessagesForOneMoveDown(Handle(form_.Lista));
  LoadRows(dir_, dialogs_, form_, 200000);
  const long many = HeaderMessagesForOneMoveDown(Handle(form_.Lista));
  EXPECT_LE(many, few + 20) << "10 rows: " << few << " messages, 200,000 rows: " << many;
}

// The gauge's own pixels: the ground, the bar, and the percentage inverted over both.
TEST_F(WindowTest, TheGaugeShowsItsBarAndInvertedText) {
  const HWND gauge = Handle(form_.Gauge1);
  RECT area{};
  GetClientRect(gauge, &area);
  auto count = [&](COLORREF colour, int from, int to) {
    const HDC dc = GetDC(gauge);
    int n = 0;
    for (int y = 0; y < area.bottom; ++y) {
      for (int x = from; x < to; ++x) n += GetPixel(dc, x, y) == colour;
    }
    ReleaseDC(gauge, dc);
    return n;
  };
  const COLORREF ground = GetSysColor(COLOR_WINDOW), bar = GetSysColor(COLOR_WINDOWTEXT);
  const int half = area.right / 2, all = area.right * area.bottom;

  form_.Gauge1.Model().SetMaxValue(4);
  form_.Gauge1.Model().SetProgress(2);  // painted at once, inside the call: 50 %
  const int left_bar = count(bar, 0, half), right_ground = count(ground, half, area.right);
  // The left half is the bar but for the glyphs over it, the right half the ground but for them.
  EXPECT_GT(left_bar, 0);
  EXPECT_LT(left_bar, half * area.bottom);
  EXPECT_GT(right_ground, 0);
  EXPECT_LT(right_ground, (area.right - half) * area.bottom);
  EXPECT_EQ(left_bar + count(ground, 0, half) + right_ground + count(bar, half, area.right), all);

  form_.Gauge1.Model().SetProgress(0);  // 0 %: no bar, the glyphs alone in the bar's colour
  const int text_pixels = count(bar, 0, area.right);
  EXPECT_GT(text_pixels, 0);
  EXPECT_LT(text_pixels, all / 4);
  EXPECT_EQ(count(bar, 0, 3), 0);  // nothing at the left edge
}

// The real error box: MessageBoxA with the title as caption, closed here as soon as it shows.
struct SeenBox {
  std::string caption, text;
  bool has_ok = false, has_cancel = false;
};
std::vector<SeenBox>* g_seen = nullptr;
HHOOK g_hook = nullptr;

LRESULT CALLBACK CloseMessageBoxes(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HCBT_ACTIVATE && g_seen) {
    const HWND box = reinterpret_cast<HWND>(wparam);
    if (test::ClassOf(box) == "#32770") {
      SeenBox seen{WindowText(box), WindowText(GetDlgItem(box, 0xFFFF)),
                   GetDlgItem(box, IDOK) != nullptr, GetDlgItem(box, IDCANCEL) != nullptr};
      g_seen->push_back(seen);
      PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
  }
  return CallNextHookEx(g_hook, code, wparam, lparam);
}

TEST(ErrorBoxTest, TheSystemsMessageBoxShowsOnceWithCaptionTextAndOk) {
  test::TempDir dir;
  test::WindowUnderTest window;
  test::ScriptedDialogs dialogs;
  std::vector<SeenBox> seen;
  g_seen = &seen;
  g_hook = SetWindowsHookExA(WH_CBT, CloseMessageBoxes, nullptr, GetCurrentThreadId());
  ASSERT_NE(g_hook, nullptr);
  dialogs.Confirm(dir.File("missing.skt"));
  Click(window.Form().Button3);
  UnhookWindowsHookEx(g_hook);
  g_seen = nullptr;
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].caption, "Vindrel");
  EXPECT_EQ(seen[0].text, "File not found.");
  EXPECT_TRUE(seen[0].has_ok);
  EXPECT_FALSE(seen[0].has_cancel);
}

// The system's own file dialog (GetOpenFileNameA): answered here as soon as it shows, by typing a
// name into its file name field and pressing OK, or by cancelling it.
struct DialogAnswer {
  std::string type;  // empty: cancel
  std::string seen_title;
};
DialogAnswer* g_answer = nullptr;

HWND g_dialog = nullptr;

// Answers the dialog once it has settled, from its own modal loop.
void CALLBACK AnswerDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  if (g_answer == nullptr || g_dialog == nullptr) return;
  g_answer->seen_title = WindowText(g_dialog);
  if (g_answer->type.empty()) {
    PostMessageA(g_dialog, WM_COMMAND, IDCANCEL, 0);
  } else {
    constexpr int kFileNameField = 0x47C;  // cmb13, the Explorer dialog's name box
    SetDlgItemTextA(g_dialog, kFileNameField, g_answer->type.c_str());
    PostMessageA(g_dialog, WM_COMMAND, IDOK, 0);
  }
  g_dialog = nullptr;
}

LRESULT CALLBACK AnswerFileDialogs(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HCBT_ACTIVATE && g_answer && g_dialog == nullptr) {
    const HWND dialog = reinterpret_cast<HWND>(wparam);
    if (test::ClassOf(dialog) == "#32770") {
      g_dialog = dialog;
      SetTimer(nullptr, 0, 300, AnswerDialog);
    }
  }
  return CallNextHookEx(g_hook, code, wparam, lparam);
}

TEST(SystemFileDialogTest, ATypedNameIsReturnedAndACancelChangesNothing) {
  test::TempDir dir;
  test::WindowUnderTest window;
  TForm1& form = window.Form();
  std::string list = dir.Write("lista.skv", "a;b\r\n");
  for (char& c : list) c = c == '/' ? '\\' : c;  // the dialog takes Windows' own separator
  g_hook = SetWindowsHookExA(WH_CBT, AnswerFileDialogs, nullptr, GetCurrentThreadId());
  ASSERT_NE(g_hook, nullptr);
  DialogAnswer typed{list, ""};
  g_answer = &typed;
  Click(form.Button2);
  DialogAnswer cancelled{"", ""};
  g_answer = &cancelled;
  Click(form.Button2);
  g_answer = nullptr;
  UnhookWindowsHookEx(g_hook);

  EXPECT_EQ(typed.seen_title, "\xD6ppna listfil");
  EXPECT_STRCASEEQ(form.OpenDialog1.FileName().c_str(), list.c_str());
  EXPECT_EQ(GridColumns(form.Lista), 2);
  EXPECT_EQ(GridCell(form.Lista, 0, 1), "b");
  EXPECT_EQ(cancelled.seen_title, "\xD6ppna listfil");
  EXPECT_STRCASEEQ(form.OpenDialog1.FileName().c_str(), list.c_str());
}

}  // namespace
}  // namespace vindrel
