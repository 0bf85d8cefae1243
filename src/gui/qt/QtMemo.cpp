// The Qt side of TMemo: a PlainEditor. While an operation runs, the lines are the widget's text,
// read in place where it shows UTF-8 (copied otherwise, and at the first change); the widget gets
// a changed text in one piece at Synchronize, or when the event loop next gets a turn, whichever
// comes first, and a long run of appended lines in pieces as they fill. Text that is valid UTF-8
// shows as UTF-8, other text as Windows-1252; typing stores what the editor shows, in that
// encoding.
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
  std::optional<std::string_view> WidgetBytesInPlace() const override {
    return editor_->BytesInPlace();
  }
  std::optional<std::size_t> WidgetLineBreaks() const override { return editor_->LineBreaks(); }
  void WriteWidgetBytes(std::string_view bytes) override { editor_->SetBytes(bytes); }
  void ChangeStartsPending() override {
    QTimer::singleShot(0, editor_, [this] { Release(); });
  }
  // A long script reaches the editor in pieces: the text then lives in the editor alone, never
  // also whole in a copy of ours.
  bool TakesPieces() const override { return true; }
  void BeginPieces(std::size_t expected_bytes, std::string_view first_piece) override {
    editor_->BeginBytes(expected_bytes, first_piece);
  }
  void WritePiece(std::string_view bytes) override { editor_->AppendBytes(bytes); }
  void EndPieces() override { editor_->EndBytes(); }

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
