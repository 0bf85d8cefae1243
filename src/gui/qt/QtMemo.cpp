// The Qt side of TMemo: a PlainEditor. While an operation runs, the lines live in a copy of the
// text, read from the widget once; the widget gets the result in one piece at Synchronize, or
// when the event loop next gets a turn, whichever comes first. Text that is valid UTF-8 shows as
// UTF-8, other text as Windows-1252; typing stores what the editor shows, in that encoding.
#include <QFont>
#include <QTimer>

#include "gui/qt/ControlImpl.h"
#include "gui/qt/PlainEditor.h"
#include "gui/qt/WindowFont.h"
#include "gui/vcl/HeldText.h"
#include "gui/vcl/Memo.h"

namespace vindrel {

namespace {

class MemoImpl : public TControlImpl, public THeldText {
 public:
  explicit MemoImpl(PlainEditor* editor) : TControlImpl(editor), editor_(editor) {
    // The user changed the text: the copy is stale.
    editor->SetChangeHandler([this] { WidgetChanged(); });
  }
  ~MemoImpl() override {
    if (Widget()) editor_->SetChangeHandler({});
  }

 private:
  std::string ReadWidgetBytes() const override { return editor_->Bytes(); }
  void WriteWidgetBytes(const std::string& bytes) override { editor_->SetBytes(bytes); }
  void ChangeStartsPending() override {
    QTimer::singleShot(0, editor_, [this] { Release(); });
  }

  PlainEditor* editor_;
};

}  // namespace

TMemo::TMemo(TWinControl* parent, std::string name) : TControl(parent, std::move(name)) {
  auto* editor = new PlainEditor(ParentWidget(parent));
  editor->setObjectName(QString::fromStdString(Name()));
  auto impl = std::make_unique<MemoImpl>(editor);
  text_ = impl.get();
  AttachImpl(std::move(impl));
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
  editor->ApplyPalette();  // the styles' colours went with the clearing
}

}  // namespace vindrel
