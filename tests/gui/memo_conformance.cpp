// TMemo, the QScintilla-backed editor, keeps the editor line model like every other line list:
// once as an operation uses it (one copy of the text, handed back in one piece), and once with
// the text handed to the widget and read back after every change.
#include <QApplication>

#include "support/EditorLinesConformance.h"
#include "support/WindowUnderTest.h"

namespace vindrel::test {
namespace {

// A TMemo on its own whose text is the given bytes, as if typed.
std::unique_ptr<TMemo> TypedMemo(std::string_view text) {
  auto memo = std::make_unique<TMemo>(nullptr, "Memo");
  Editor(*memo)->SetBytes(std::string(text));
  return memo;
}

// Goes through the widget after every change: what the widget holds is what is read next.
class SynchronizedMemo : public IEditorLines {
 public:
  explicit SynchronizedMemo(std::string_view text) : memo_(TypedMemo(text)) {}
  int LineCount() const override { return memo_->LineCount(); }
  std::string LineAt(int i) const override { return memo_->LineAt(i); }
  void AppendLine(std::string_view s) override {
    memo_->AppendLine(s);
    memo_->Synchronize();
  }
  void ClearLines() override {
    memo_->ClearLines();
    memo_->Synchronize();
  }

 private:
  std::unique_ptr<TMemo> memo_;
};

INSTANTIATE_TEST_SUITE_P(
    TMemo, EditorLinesConformance,
    ::testing::Values(
        EditorLinesFactory{
            "WithinAnOperation",
            [](std::string_view text) -> std::unique_ptr<IEditorLines> { return TypedMemo(text); }},
        EditorLinesFactory{"ThroughTheWidget",
                           [](std::string_view text) -> std::unique_ptr<IEditorLines> {
                             return std::make_unique<SynchronizedMemo>(text);
                           }}),
    EditorLinesFactoryName);

}  // namespace
}  // namespace vindrel::test

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
