// The Win32 side of TMemo: a multi-line EDIT control holding the bytes as they are, in the
// system's ANSI code page. While an operation runs, the lines live in a copy of the text, read
// from the control once; the control gets the result in one piece (SetWindowTextA) at
// Synchronize, which follows every delivered click.
#include "gui/vcl/HeldText.h"
#include "gui/vcl/Memo.h"
#include "gui/win/ControlImpl.h"

namespace vindrel {

namespace {

class MemoImpl : public TControlImpl, public THeldText {
 public:
  using TControlImpl::TControlImpl;

  // The user typed: the copy, if any, is stale, unless a change of ours waits for the control.
  void Changed() {
    if (!ChangePending()) WidgetChanged();
  }

 private:
  std::string ReadWidgetBytes() const override {
    const int length = GetWindowTextLengthA(Handle());
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    text.resize(static_cast<std::size_t>(GetWindowTextA(Handle(), text.data(), length + 1)));
    return text;
  }
  void WriteWidgetBytes(const std::string& bytes) override {
    SetWindowTextA(Handle(), bytes.c_str());
  }
};

}  // namespace

void MemoChanged(HWND editor) {
  if (auto* memo = dynamic_cast<TMemo*>(ControlOf(editor))) {
    static_cast<MemoImpl&>(memo->Impl()).Changed();
  }
}

TMemo::TMemo(TWinControl* parent, std::string name) : TControl(parent, std::move(name)) {
  const HWND editor = CreateChildWindow(
      parent, "EDIT", "",
      ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_TABSTOP,
      WS_EX_CLIENTEDGE);
  SendMessageA(editor, EM_SETLIMITTEXT, 0, 0);  // as much as the control can hold
  auto impl = std::make_unique<MemoImpl>(editor);
  text_ = impl.get();
  AttachImpl(std::move(impl));
}

void TMemo::SetFont(const std::string& name, int height) {
  SetWindowFont(name, height);
  SendMessageA(HandleOf(*this), WM_SETFONT, reinterpret_cast<WPARAM>(WindowFont()), TRUE);
}

}  // namespace vindrel
