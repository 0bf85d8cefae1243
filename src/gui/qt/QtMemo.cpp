// The Qt side of TMemo. While an operation runs, the lines live in a TTextLines copy of the
// text, read from the widget once; the widget gets the result in one piece at Synchronize, or
// when the event loop next gets a turn, whichever comes first.
#include <QFont>
#include <QTimer>

#include "core/texts/TextLines.h"
#include "gui/qt/ControlImpl.h"
#include "gui/qt/PlainEditor.h"
#include "gui/qt/WindowFont.h"
#include "gui/vcl/Memo.h"

namespace vindrel {

namespace {

class MemoImpl : public TControlImpl {
 public:
  explicit MemoImpl(PlainEditor* editor) : TControlImpl(editor), editor_(editor) {
    // The user changed the text: the copy is stale.
    changed_ = QObject::connect(editor, &QsciScintilla::textChanged, [this] {
      if (!writing_) held_ = false;
    });
  }
  ~MemoImpl() override { QObject::disconnect(changed_); }

  // The text to read, taken from the widget at the first read.
  TTextLines& Held() {
    if (!held_) {
      lines_.SetText(editor_->Bytes());
      held_ = true;
    }
    return lines_;
  }

  // The text to change; the change reaches the widget at the next Release.
  TTextLines& ForChange() {
    TTextLines& lines = Held();
    if (!pending_) {
      pending_ = true;
      QTimer::singleShot(0, editor_, [this] { Release(); });
    }
    return lines;
  }

  // Hands a changed text to the widget and lets the copy go.
  void Release() {
    if (pending_) {
      pending_ = false;
      writing_ = true;
      editor_->SetBytes(lines_.Text());
      writing_ = false;
    }
    if (held_) {
      lines_ = TTextLines();
      held_ = false;
    }
  }

 private:
  PlainEditor* editor_;
  QMetaObject::Connection changed_;
  TTextLines lines_;
  bool held_ = false;
  bool pending_ = false;
  bool writing_ = false;
};

MemoImpl& ImplOf(const TMemo& memo) {
  return static_cast<MemoImpl&>(memo.Impl());
}

}  // namespace

TMemo::TMemo(TWinControl* parent, std::string name) : TControl(parent, std::move(name)) {
  auto* editor = new PlainEditor(ParentWidget(parent));
  editor->setObjectName(QString::fromStdString(Name()));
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
  auto* editor = static_cast<PlainEditor*>(Impl().Widget());
  QFont font = WindowFont(name, height);
  if (font.pixelSize() > 0) {
    // Scintilla sizes its styles in points only: the same height in points at this screen.
    font.setPointSizeF(font.pixelSize() * 72.0 / editor->logicalDpiY());
  }
  editor->setFont(font);
  editor->SendScintilla(QsciScintillaBase::SCI_STYLECLEARALL);
}

void TMemo::Synchronize() {
  ImplOf(*this).Release();
}

}  // namespace vindrel
