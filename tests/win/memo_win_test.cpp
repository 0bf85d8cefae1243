// TMemo on Scintilla's Win32 control under wine: the editor line model's conformance suite (once
// as an operation uses the lines, once through the control after every change), and the bytes a
// text keeps on its way into the control and out again.
#include <windows.h>

#include <Scintilla.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "gui/vcl/Form.h"
#include "gui/vcl/Memo.h"
#include "support/EditorLinesConformance.h"
#include "support/WinWindowUnderTest.h"

namespace vindrel::test {
namespace {

// A memo in a window of its own, its text set as the user sets it (SetWindowTextA). Its lines
// either within one operation, or through the control after every change.
class MemoInAWindow : public IEditorLines {
 public:
  MemoInAWindow(std::string_view text, bool through_the_control)
      : through_the_control_(through_the_control) {
    memo_.SetBounds(8, 8, 289, 185);
    SetWindowTextA(Handle(memo_), std::string(text).c_str());
  }
  TMemo& Memo() { return memo_; }

  int LineCount() const override { return memo_.LineCount(); }
  std::string LineAt(int i) const override { return memo_.LineAt(i); }
  void AppendLine(std::string_view s) override {
    memo_.AppendLine(s);
    if (through_the_control_) memo_.Synchronize();
  }
  void ClearLines() override {
    memo_.ClearLines();
    if (through_the_control_) memo_.Synchronize();
  }

 private:
  TForm form_{"Host"};
  TMemo memo_{&form_, "Memo"};
  bool through_the_control_;
};

INSTANTIATE_TEST_SUITE_P(
    TMemo, EditorLinesConformance,
    ::testing::Values(
        EditorLinesFactory{"WithinAnOperation",
                           [](std::string_view text) -> std::unique_ptr<IEditorLines> {
                             return std::make_unique<MemoInAWindow>(text, false);
                           }},
        EditorLinesFactory{"ThroughTheWidget",
                           [](std::string_view text) -> std::unique_ptr<IEditorLines> {
                             return std::make_unique<MemoInAWindow>(text, true);
                           }}),
    EditorLinesFactoryName);

std::string EveryByteButNul() {
  std::string bytes;
  for (int c = 1; c < 256; ++c) bytes += static_cast<char>(c);
  return bytes;
}

struct BytesCase {
  const char* name;
  std::string bytes;
};

class MemoBytes : public ::testing::TestWithParam<BytesCase> {};

// A text handed to the control in one piece comes back byte for byte, also after the user typed
// at its end: line breaks of every kind, Ctrl+Z, bytes the code page has no character for.
TEST_P(MemoBytes, ComeBackAsHandedIn) {
  MemoInAWindow window("", false);
  TMemo& memo = window.Memo();
  memo.SetText(GetParam().bytes);
  memo.Synchronize();
  EXPECT_EQ(memo.Text(), GetParam().bytes);

  const HWND editor = Handle(memo);
  SendMessageA(editor, SCI_DOCUMENTEND, 0, 0);
  SendMessageW(editor, WM_CHAR, L'x', 1);
  PumpMessages();
  EXPECT_EQ(memo.Text(), GetParam().bytes + "x");
}

INSTANTIATE_TEST_SUITE_P(
    TMemo, MemoBytes,
    ::testing::Values(BytesCase{"Empty", ""}, BytesCase{"CrLf", "a\r\nb\r\n"},
                      BytesCase{"LoneCrAndLoneLf", "a\rb\nc\r\n\n\r"},
                      BytesCase{"CtrlZ", "x\x1Ay\r\n\x1A"},
                      BytesCase{"EveryByte", EveryByteButNul()},
                      BytesCase{"LongLine", std::string(100000, 'w') + "\r\n"}),
    [](const ::testing::TestParamInfo<BytesCase>& info) { return std::string(info.param.name); });

// Typed characters are stored in the system's ANSI code page, one byte each where it has one.
TEST(MemoTyping, StoresTheAnsiCodePagesBytes) {
  MemoInAWindow window("", false);
  const HWND editor = Handle(window.Memo());
  const std::wstring typed = L"\u00E5\u00C4\u20AC!";
  for (const wchar_t c : typed) SendMessageW(editor, WM_CHAR, c, 1);
  PumpMessages();
  std::string expected(16, '\0');
  expected.resize(static_cast<std::size_t>(WideCharToMultiByte(
      CP_ACP, 0, typed.data(), int(typed.size()), expected.data(), 16, nullptr, nullptr)));
  EXPECT_EQ(window.Memo().Text(), expected);
  // And the system reads them back as the same characters.
  EXPECT_EQ(GetWindowTextLengthW(editor), int(typed.size()));
  wchar_t back[16] = {};
  GetWindowTextW(editor, back, 16);
  EXPECT_EQ(std::wstring(back), typed);
}

// Control characters typed are not stored (NUL above all: the text never holds one); Enter
// breaks a line by its key, not by its character.
TEST(MemoTyping, StoresNoControlCharacter) {
  MemoInAWindow window("ab", false);
  const HWND editor = Handle(window.Memo());
  SendMessageA(editor, SCI_DOCUMENTEND, 0, 0);
  for (const WPARAM c : {0x01, 0x0D, 0x0A, 0x1A, 0x1B, 0x7F, 0x00})
    SendMessageW(editor, WM_CHAR, c, 1);
  PumpMessages();
  EXPECT_EQ(window.Memo().Text(), "ab");
  EXPECT_EQ(SendMessageA(editor, SCI_GETLENGTH, 0, 0), 2);  // no NUL in the control either
}

}  // namespace
}  // namespace vindrel::test
