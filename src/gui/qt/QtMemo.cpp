// The Qt side of TMemo: a PlainEditor. While an operation runs, the lines are the widget's text,
// read in place where it shows UTF-8 (copied otherwise, and at the first change); the widget gets
// a changed text in one piece at Synchronize, or when the event loop next gets a turn, whichever
// comes first, and a long run of appended lines in pieces as they fill. The text shows as
// TextEncoding.h's rule says; input goes in in the encoding shown, and a character it lacks is
// refused with an error box.
#include <QFont>
#include <QTimer>

#include "gui/qt/ControlImpl.h"
#include "gui/qt/PlainEditor.h"
#include "gui/qt/WindowFont.h"
#include "gui/vcl/HeldText.h"
#include "gui/vcl/Memo.h"
#include "gui/vcl/RefusedCharacter.h"

namespace vindrel {

namespace {

class MemoImpl : public TControlImpl, public THeldText {
 public:
  explicit MemoImpl(PlainEditor* editor) : TControlImpl(editor), editor_(editor) {
    // The user changed the text: the copy is stale.
    editor->SetChangeHandler([this] { WidgetChanged(); });
    editor->SetRefusalHandler([](char32_t character, TShownEncoding encoding) {
      TellCharacterRefused(character, EncodingName(encoding));
    });
  }
  ~MemoImpl() override {
    if (Widget()) {
      editor_->SetChangeHandler({});
      editor_->SetRefusalHandler({});
    }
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
