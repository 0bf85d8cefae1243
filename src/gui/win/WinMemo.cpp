// The Win32 side of TMemo: a multi-line EDIT control holding the bytes as they are, in the
// system's ANSI code page. While an operation runs, the lines live in a TTextLines copy of the
// text, read from the control once; the control gets the result in one piece (SetWindowTextA)
// at Synchronize, which follows every delivered click.
#include "core/texts/TextLines.h"
#include "gui/vcl/Memo.h"
#include "gui/win/ControlImpl.h"

namespace vindrel {

namespace {

class MemoImpl : public TControlImpl {
 public:
  using TControlImpl::TControlImpl;

  TTextLines& Held() {
    if (!held_) {
      lines_.SetText(WindowText());
      held_ = true;
    }
    return lines_;
  }

  TTextLines& ForChange() {
    TTextLines& lines = Held();
    pending_ = true;
    return lines;
  }

  void Release() {
    if (pending_) {
      pending_ = false;
      writing_ = true;
      SetWindowTextA(Handle(), lines_.Text().c_str());
      writing_ = false;
    }
    if (held_) {
      lines_ = TTextLines();
      held_ = false;
    }
  }

  // The user typed: the copy, if any, is stale.
  void Changed() {
    if (!writing_ && !pending_) held_ = false;
  }

 private:
  std::string WindowText() const {
    const int length = GetWindowTextLengthA(Handle());
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    text.resize(static_cast<std::size_t>(GetWindowTextA(Handle(), text.data(), length + 1)));
    return text;
  }

  TTextLines lines_;
  bool held_ = false;
  bool pending_ = false;
  bool writing_ = false;
};

MemoImpl& ImplOf(const TMemo& memo) {
  return static_cast<MemoImpl&>(memo.Impl());
}

}  // namespace

void MemoChanged(HWND editor) {
  if (auto* memo = dynamic_cast<TMemo*>(ControlOf(editor))) ImplOf(*memo).Changed();
}

TMemo::TMemo(TWinControl* parent, std::string name) : TControl(parent, std::move(name)) {
  const HWND editor = CreateChildWindow(
      parent, "EDIT", "",
      ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_TABSTOP,
      WS_EX_CLIENTEDGE);
  SendMessageA(editor, EM_SETLIMITTEXT, 0, 0);  // as much as the control can hold
  AttachImpl(std::make_unique<MemoImpl>(editor));
}

TMemo::~TMemo() = default;

int TMemo::LineCount() const {
  return ImplOf(*this).Held().LineCount();
}

std::string TMemo::LineAt(int i) const {
  return ImplOf(*this).Held().LineAt(i);
}

void TMemo::AppendLine(std::string_view s) {
  ImplOf(*this).ForChange().AppendLine(s);
}

void TMemo::ClearLines() {
  ImplOf(*this).ForChange().ClearLines();
}

std::string TMemo::Text() const {
  return ImplOf(*this).Held().Text();
}

void TMemo::SetText(std::string_view text) {
  ImplOf(*this).ForChange().SetText(std::string(text));
}

void TMemo::SetFont(const std::string& name, int height) {
  SetWindowFont(name, height);
  SendMessageA(HandleOf(*this), WM_SETFONT, reinterpret_cast<WPARAM>(WindowFont()), TRUE);
}

void TMemo::Synchronize() {
  ImplOf(*this).Release();
}

}  // namespace vindrel
