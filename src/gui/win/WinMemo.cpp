// The Win32 side of TMemo: Scintilla's own Win32 editor control (built into the program), set up
// as a plain text box (TScintillaText) that holds the bytes as they are and shows them in the
// system's ANSI code page. Scintilla keeps its text in one gap buffer with a compact table of line
// starts, so a keystroke at the end of a script of millions of lines costs what it costs in a
// short one; the system's EDIT control measures every line again. While an operation runs, the
// lines are the control's text, read in place (copied at the first change); the control gets a
// changed text in one piece at Synchronize, which follows every delivered click, or, for a long
// run of appended lines, in pieces as they fill.
#include <windows.h>

#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <Scintilla.h>

#include "gui/vcl/HeldText.h"
#include "gui/vcl/Memo.h"
#include "gui/vcl/RefusedCharacter.h"
#include "gui/vcl/ScintillaText.h"
#include "gui/win/ControlImpl.h"
#include "gui/win/WinMemoAccessible.h"

namespace vindrel {

namespace {

LRESULT Send(HWND editor, UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
  return SendMessageA(editor, message, wparam, lparam);
}

// Scintilla's messages to the editor, for what both backends' editors share.
TScintillaText::Send SendTo(HWND editor) {
  return [editor](unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
    return std::intptr_t{Send(editor, message, WPARAM(wparam), LPARAM(lparam))};
  };
}

// Scintilla's window class, registered once for the whole program.
const char* EditorClass() {
  static const bool registered = Scintilla_RegisterClasses(Instance()) != 0;
  (void)registered;
  return "Scintilla";
}

// How the editor turns the ANSI code page's bytes into characters: a double-byte code page is
// the document's own; a single-byte one is named by the font's character set. A code page
// neither knows (such as UTF-8 as the system's code page) is taken as UTF-8.
struct CodePageSetting {
  int document_code_page;
  int character_set;
};

CodePageSetting SettingFor(UINT code_page) {
  switch (code_page) {
    case 932:
    case 936:
    case 949:
    case 950:
    case 1361:
      return {int(code_page), SC_CHARSET_DEFAULT};
    case 874:
      return {0, SC_CHARSET_THAI};
    case 1250:
      return {0, SC_CHARSET_EASTEUROPE};
    case 1251:
      return {0, SC_CHARSET_RUSSIAN};
    case 1252:
      return {0, SC_CHARSET_ANSI};
    case 1253:
      return {0, SC_CHARSET_GREEK};
    case 1254:
      return {0, SC_CHARSET_TURKISH};
    case 1255:
      return {0, SC_CHARSET_HEBREW};
    case 1256:
      return {0, SC_CHARSET_ARABIC};
    case 1257:
      return {0, SC_CHARSET_BALTIC};
    case 1258:
      return {0, SC_CHARSET_VIETNAMESE};
    default:
      return {SC_CP_UTF8, SC_CHARSET_DEFAULT};
  }
}

// The command of the Paste item in Scintilla's context menu (idcmdPaste).
constexpr WORD kContextMenuPaste = 14;

// The first character of text that the editor's code page has no byte for, if any (best-fit
// stand-ins such as "l" for "ł" count as none); none in a UTF-8 document, which holds every one.
std::optional<char32_t> FirstCharacterLacking(HWND editor, std::wstring_view text) {
  if (Send(editor, SCI_GETCODEPAGE) == SC_CP_UTF8) return std::nullopt;
  const UINT code_page = GetACP();
  for (std::size_t i = 0; i < text.size();) {
    std::size_t units = 1;
    char32_t c = text[i];
    if (IS_HIGH_SURROGATE(text[i]) && i + 1 < text.size() && IS_LOW_SURROGATE(text[i + 1])) {
      units = 2;
      c = 0x10000 + ((char32_t(text[i]) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
    }
    char bytes[8];
    BOOL defaulted = FALSE;
    if (c >= 0x80 &&
        (WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, text.data() + i, int(units), bytes,
                             int(sizeof bytes), nullptr, &defaulted) == 0 ||
         defaulted)) {
      return c;
    }
    i += units;
  }
  return std::nullopt;
}

// Whether the editor takes text typed or pasted: true if its code page has every character of
// it, else the user is told of the first one it lacks.
bool Accepts(HWND editor, std::wstring_view text) {
  const std::optional<char32_t> lacking = FirstCharacterLacking(editor, text);
  if (!lacking) return true;
  TellCharacterRefused(*lacking, "Windows-" + std::to_string(GetACP()));
  return false;
}

// The same for the text on the clipboard, which a paste would insert.
bool AcceptsClipboard(HWND editor) {
  if (!OpenClipboard(editor)) return true;
  std::wstring text;
  if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* units = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = units;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return Accepts(editor, text);
}

// The look that follows the system's colours and the window's font: the default style, then
// every style from it.
void ApplyLook(HWND editor) {
  const CodePageSetting setting = SettingFor(GetACP());
  Send(editor, SCI_SETCODEPAGE, WPARAM(setting.document_code_page));
  Send(editor, SCI_STYLESETCHARACTERSET, STYLE_DEFAULT, setting.character_set);
  Send(editor, SCI_STYLESETFORE, STYLE_DEFAULT, LPARAM(GetSysColor(COLOR_WINDOWTEXT)));
  Send(editor, SCI_STYLESETBACK, STYLE_DEFAULT, LPARAM(GetSysColor(COLOR_WINDOW)));
  Send(editor, SCI_STYLECLEARALL);
  Send(editor, SCI_SETCARETFORE, WPARAM(GetSysColor(COLOR_WINDOWTEXT)));
  Send(editor, SCI_SETSELFORE, TRUE, LPARAM(GetSysColor(COLOR_HIGHLIGHTTEXT)));
  Send(editor, SCI_SETSELBACK, TRUE, LPARAM(GetSysColor(COLOR_HIGHLIGHT)));
}

// The vertical scroll bar stays, disabled while the text fits, as a text box's does; Scintilla
// hides it then.
void KeepVerticalBar(HWND editor) {
  static bool showing = false;
  if (showing || (GetWindowLongPtrA(editor, GWL_STYLE) & WS_VSCROLL)) return;
  showing = true;
  ShowScrollBar(editor, SB_VERT, TRUE);
  EnableScrollBar(editor, SB_VERT, ESB_DISABLE_BOTH);
  showing = false;
}

// What the editor does as a text box of the system beyond Scintilla's own handling:
// - Tab leaves it for the next control of the window, as in any text box of a dialog (with Ctrl
//   held the key stays the editor's). Every other key stays the editor's.
// - A control character typed is not stored (Scintilla would store one where no command takes
//   its key, a NUL for Ctrl+@), as a text box of the system stores none: the text never holds a
//   NUL. Enter, Tab and the editing keys work by their key, not by their character.
// - A character typed or pasted that the code page lacks is refused with an error box, where
//   Scintilla would store "?" or a best-fit stand-in (the Qt editors refuse the same way).
// - WM_SETTEXT (SetWindowText) arrives as UTF-16 in a Unicode window: it becomes the ANSI code
//   page's bytes, as typed text does. Scintilla would take the UTF-16 units for bytes.
// - WM_GETTEXTLENGTH answers at once where the code page allows.
// - The colours follow the system's.
LRESULT CALLBACK AsTextBox(HWND editor, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                           DWORD_PTR) {
  switch (message) {
    case WM_GETDLGCODE: {
      LRESULT code = DefSubclassProc(editor, message, wparam, lparam);
      const auto* key = reinterpret_cast<const MSG*>(lparam);
      if (key != nullptr && key->message == WM_KEYDOWN && key->wParam == VK_TAB &&
          !(GetKeyState(VK_CONTROL) & 0x8000)) {
        code &= ~LRESULT(DLGC_WANTALLKEYS | DLGC_WANTTAB);
      }
      return code;
    }
    case WM_CHAR: {
      if ((wparam < 0x20 && wparam != '\t') || wparam == 0x7F) return 0;
      // A character the code page lacks is refused, not stored as "?" (the second half of a
      // refused surrogate pair goes with the first).
      const wchar_t unit = static_cast<wchar_t>(wparam);
      if (IS_LOW_SURROGATE(unit) && Send(editor, SCI_GETCODEPAGE) != SC_CP_UTF8) return 0;
      if (!Accepts(editor, std::wstring_view(&unit, 1))) return 0;
      break;
    }
    case WM_KEYDOWN: {
      const bool control = GetKeyState(VK_CONTROL) & 0x8000;
      const bool shift = GetKeyState(VK_SHIFT) & 0x8000;
      const bool alt = GetKeyState(VK_MENU) & 0x8000;
      const bool paste = (wparam == 'V' && control && !shift && !alt) ||
                         (wparam == VK_INSERT && shift && !control && !alt);
      if (paste && !AcceptsClipboard(editor)) return 0;
      break;
    }
    case WM_PASTE:
    case SCI_PASTE:
      if (!AcceptsClipboard(editor)) return 0;
      break;
    case WM_COMMAND:
      // Scintilla's own context menu: its Paste item is command 14.
      if (LOWORD(wparam) == kContextMenuPaste && !AcceptsClipboard(editor)) return 0;
      break;
    case WM_SETTEXT: {
      const auto* wide = reinterpret_cast<const wchar_t*>(lparam);
      std::string bytes;
      if (wide != nullptr && *wide != L'\0') {
        const int size = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
        bytes.resize(static_cast<std::size_t>(std::max(size, 1)));
        WideCharToMultiByte(CP_ACP, 0, wide, -1, bytes.data(), size, nullptr, nullptr);
        bytes.resize(bytes.size() - 1);  // the NUL
      }
      Send(editor, SCI_SETTEXT, 0, reinterpret_cast<LPARAM>(bytes.c_str()));
      KeepVerticalBar(editor);
      return TRUE;
    }
    case WM_GETTEXTLENGTH:
      // In a single-byte code page every byte is one UTF-16 unit: the length is at hand, where
      // Scintilla would count the characters of the whole text.
      if (Send(editor, SCI_GETCODEPAGE) == 0) return Send(editor, SCI_GETLENGTH);
      break;
    case WM_SYSCOLORCHANGE:
      ApplyLook(editor);
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(editor, AsTextBox, 0);
      return DefSubclassProc(editor, message, wparam, lparam);
    default:
      break;
  }
  const LRESULT result = DefSubclassProc(editor, message, wparam, lparam);
  if (message != WM_DESTROY) KeepVerticalBar(editor);
  return result;
}

class MemoImpl : public TControlImpl, public THeldText {
 public:
  explicit MemoImpl(HWND editor) : TControlImpl(editor), text_(SendTo(editor)) {}

  // The user typed: the copy, if any, is stale, unless a change of ours waits for the control.
  void Changed() {
    if (!ChangePending()) WidgetChanged();
  }

  // For assistive technology: editable text, whose value is the caret's line (the whole text
  // may be hundreds of megabytes), with a caret.
  long AccessibleRole() const override { return ROLE_SYSTEM_TEXT; }
  std::optional<std::string> AccessibleValue() const override { return CaretLine(Handle()); }
  std::optional<RECT> CaretRect() const override { return CaretPlace(Handle()); }

 private:
  std::string ReadWidgetBytes() const override { return std::string(text_.TextInPlace()); }
  std::optional<std::string_view> WidgetBytesInPlace() const override {
    return text_.TextInPlace();
  }
  std::optional<std::size_t> WidgetLineBreaks() const override { return text_.LineBreaks(); }
  void WriteWidgetBytes(std::string_view bytes) override { text_.SetText(bytes); }

  // A long script comes in pieces: the text then lives in the editor alone, never also whole in
  // a copy of ours.
  bool TakesPieces() const override { return true; }
  // Each piece costs the control a scroll bar update and a repaint request, a few milliseconds
  // under wine: few large pieces.
  std::size_t PieceBytes() const override { return std::size_t{8} << 20; }
  void BeginPieces(std::size_t expected_bytes, std::string_view first_piece) override {
    text_.BeginText(expected_bytes, first_piece);
  }
  void WritePiece(std::string_view bytes) override { text_.AppendText(bytes); }
  void EndPieces() override { text_.EndText(); }

  TScintillaText text_;
};

}  // namespace

void MemoChanged(HWND editor) {
  if (auto* memo = dynamic_cast<TMemo*>(ControlOf(editor))) {
    static_cast<MemoImpl&>(memo->Impl()).Changed();
  }
}

TMemo::TMemo(TWinControl* parent, std::string name) : TControl(parent, std::move(name)) {
  const HWND editor =
      CreateChildWindow(parent, EditorClass(), "", WS_VSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE);
  TScintillaText(SendTo(editor)).SetUpPlainTextBox();
  Send(editor, SCI_SETFONTQUALITY, SC_EFF_QUALITY_NON_ANTIALIASED);  // as the window's font
  // Changes of the text only, announced as EN_CHANGE to the window like a text box does.
  Send(editor, SCI_SETMODEVENTMASK, SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT);
  ApplyLook(editor);
  SetWindowSubclass(editor, AsTextBox, 0, 0);
  KeepVerticalBar(editor);
  auto impl = std::make_unique<MemoImpl>(editor);
  text_ = impl.get();
  AttachImpl(std::move(impl));
}

void TMemo::SetFont(const std::string& name, int height) {
  const HWND editor = HandleOf(*this);
  SetWindowFont(name, height);
  // Scintilla sizes its fonts in points (hundredths here): the same pixel height at this screen.
  int hundredths = height * 100;
  if (height < 0) {
    const HDC screen = GetDC(editor);
    hundredths = MulDiv(-height, 7200, GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(editor, screen);
  }
  Send(editor, SCI_STYLESETFONT, STYLE_DEFAULT, reinterpret_cast<LPARAM>(name.c_str()));
  Send(editor, SCI_STYLESETSIZEFRACTIONAL, STYLE_DEFAULT, hundredths);
  ApplyLook(editor);  // every style from the default one
}

}  // namespace vindrel
