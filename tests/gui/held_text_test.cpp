// The copy of an editor's text that operations work on: read from the widget only where the old
// text matters, in place where the widget allows, and handed back in one piece or in pieces.
#include <QTest>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/vcl/HeldText.h"

using namespace vindrel;

namespace {

// A widget that is only its bytes, counting how often they are read and written.
class CountingWidget : public THeldText {
 public:
  explicit CountingWidget(std::string bytes) : bytes_(std::move(bytes)) {}
  const std::string& Bytes() const { return bytes_; }
  void SetBytes(std::string bytes) { bytes_ = std::move(bytes); }
  mutable int reads = 0;
  int writes = 0;

 protected:
  std::string ReadWidgetBytes() const override {
    ++reads;
    return bytes_;
  }
  void WriteWidgetBytes(std::string_view bytes) override {
    ++writes;
    bytes_ = std::string(bytes);
  }

 private:
  std::string bytes_;
};

// A widget that takes long texts in pieces of 16 bytes, noting each call.
class PieceWidget : public CountingWidget {
 public:
  using CountingWidget::CountingWidget;
  std::vector<std::string> calls;

 protected:
  bool TakesPieces() const override { return true; }
  std::size_t PieceBytes() const override { return 16; }
  void BeginPieces(std::size_t expected_bytes, std::string_view first_piece) override {
    calls.push_back("begin " + std::to_string(expected_bytes) + " " + std::string(first_piece));
    SetBytes("");
  }
  void WritePiece(std::string_view bytes) override {
    calls.push_back("piece " + std::string(bytes));
    SetBytes(Bytes() + std::string(bytes));
  }
  void EndPieces() override { calls.push_back("end"); }
};

// A widget that holds its bytes as they are: they are read in place.
class InPlaceWidget : public CountingWidget {
 public:
  using CountingWidget::CountingWidget;

 protected:
  std::optional<std::string_view> WidgetBytesInPlace() const override { return Bytes(); }
};

}  // namespace

class HeldTextTest : public QObject {
  Q_OBJECT

 private slots:
  void aChangeStartsFromTheWidgetsText() {
    CountingWidget widget("old\r\n");
    widget.ForChange().AppendLine("new");
    widget.Release();
    QCOMPARE(widget.Bytes(), std::string("old\r\nnew\r\n"));
    QCOMPARE(widget.reads, 1);
    QCOMPARE(widget.writes, 1);
  }

  void aReplacementDoesNotReadTheOldText() {
    // A script generated again replaces one that may be hundreds of megabytes.
    CountingWidget widget("old\r\n");
    widget.ForReplacement().ClearLines();
    widget.ForChange().AppendLine("new");
    widget.Release();
    QCOMPARE(widget.Bytes(), std::string("new\r\n"));
    QCOMPARE(widget.reads, 0);

    widget.ForReplacement().SetText("set");
    widget.Release();
    QCOMPARE(widget.Bytes(), std::string("set"));
    QCOMPARE(widget.reads, 0);
    QCOMPARE(widget.writes, 2);
  }

  void aReplacementOfAHeldTextKeepsNothingOfIt() {
    CountingWidget widget("old\r\n");
    QCOMPARE(widget.Held().LineCount(), 1);
    widget.ForReplacement().SetText("a\r\nb");
    QCOMPARE(widget.Held().LineCount(), 2);
    widget.Release();
    QCOMPARE(widget.Bytes(), std::string("a\r\nb"));
    QCOMPARE(widget.reads, 1);
  }

  void aLongRunOfAppendsGoesInPiecesThatMakeTheWholeText() {
    // Each piece ends in a break. A line cut at a NUL has no break after it, and every line
    // after it then comes with its break first: from there the text waits for Release.
    PieceWidget widget("old\r\n");
    widget.ForReplacement().ClearLines();
    widget.ExpectAppends(40);
    const std::string nul_line("cut\0here", 8);
    const std::vector<std::string_view> lines{"0123456789", "abc",          nul_line,
                                              "de",         "fghijklmnopq", "r"};
    for (const std::string_view line : lines) {
      widget.AppendLine(line);
    }
    widget.Release();
    QCOMPARE(widget.Bytes(), std::string("0123456789\r\nabc\r\ncut\r\nde\r\nfghijklmnopq\r\nr"));
    const std::vector<std::string> calls{"begin 40 0123456789\r\nabc\r\n",
                                         "piece 0123456789\r\nabc\r\n",
                                         "piece cut\r\nde\r\nfghijklmnopq\r\nr", "end"};
    QCOMPARE(widget.calls, calls);
    QCOMPARE(widget.reads, 0);
    QCOMPARE(widget.writes, 0);
  }

  // Whole lines appended at once go to the widget as they are when they make half a piece or
  // more and nothing waits in the copy before them; fewer wait in the copy, and so does what
  // follows them.
  void wholeLinesOfHalfAPieceGoAsTheyAre() {
    PieceWidget widget("");
    widget.ForReplacement().ClearLines();
    widget.ExpectAppends(100);
    widget.AppendWholeLines("abcdefg\r\n");
    widget.AppendWholeLines("h\r\n");
    widget.AppendWholeLines("ijklmnop\r\n");
    widget.Release();
    QCOMPARE(widget.Bytes(), std::string("abcdefg\r\nh\r\nijklmnop\r\n"));
    const std::vector<std::string> calls{"begin 100 abcdefg\r\n", "piece abcdefg\r\n",
                                         "piece h\r\nijklmnop\r\n", "end"};
    QCOMPARE(widget.calls, calls);
  }

  void aReadBetweenPiecesSeesTheWholeText() {
    PieceWidget widget("");
    widget.ForReplacement().ClearLines();
    for (int i = 0; i < 5; ++i) widget.AppendLine("line " + std::to_string(i));
    QCOMPARE(widget.Held().LineCount(), 5);
    QCOMPARE(widget.Held().LineAt(4), std::string("line 4"));
    widget.AppendLine("more");
    widget.Release();
    QCOMPARE(widget.Bytes(),
             std::string("line 0\r\nline 1\r\nline 2\r\nline 3\r\nline 4\r\nmore\r\n"));
    QCOMPARE(widget.writes, 1);  // the text gathered back goes whole
  }

  void aReplacementBetweenPiecesReplacesThemToo() {
    PieceWidget widget("");
    widget.ForReplacement().ClearLines();
    for (int i = 0; i < 5; ++i) widget.AppendLine("line " + std::to_string(i));
    widget.ForReplacement().SetText("new");
    widget.Release();
    QCOMPARE(widget.Bytes(), std::string("new"));
    QCOMPARE(widget.reads, 0);
  }

  // A 200 MB script is saved from the widget's own bytes, never from a copy of them.
  void aWidgetHoldingItsBytesIsReadInPlace() {
    InPlaceWidget widget("a\r\nb\r\n");
    QCOMPARE(widget.Held().LineCount(), 2);
    QCOMPARE(widget.Held().LineAt(1), std::string("b"));
    QVERIFY(widget.Held().IsView());
    QCOMPARE(widget.Held().Text().data(), widget.Bytes().data());
    // A change that changed nothing hands nothing back.
    widget.ForChange();
    widget.Release();
    QCOMPARE(widget.writes, 0);
    // A change works on a copy: the widget's bytes stay as they are until Release.
    widget.ForChange().AppendLine("c");
    QCOMPARE(widget.Bytes(), std::string("a\r\nb\r\n"));
    widget.Release();
    QCOMPARE(widget.Bytes(), std::string("a\r\nb\r\nc\r\n"));
    QCOMPARE(widget.reads, 0);
    QCOMPARE(widget.writes, 1);
  }

  // The last append of a generated script leaves the whole script in the widget, before
  // Release: the gauge that moves after it shows 100 % only when the script is there. Appends
  // beyond what was expected wait for full pieces again.
  void theTextIsInTheWidgetOnceTheExpectedBytesHaveCome() {
    PieceWidget widget("");
    widget.ForReplacement().ClearLines();
    widget.AppendLine("ab");
    widget.ExpectAppends(8);
    widget.AppendLine("cd");
    QCOMPARE(widget.Bytes(), std::string());
    widget.AppendLine("ef");
    QCOMPARE(widget.Bytes(), std::string("ab\r\ncd\r\nef\r\n"));
    widget.AppendLine("gh");
    widget.AppendLine("ij");
    widget.Release();
    QCOMPARE(widget.Bytes(), std::string("ab\r\ncd\r\nef\r\ngh\r\nij\r\n"));
    const std::vector<std::string> calls{"begin 12 ab\r\ncd\r\nef\r\n", "piece ab\r\ncd\r\nef\r\n",
                                         "piece gh\r\nij\r\n", "end"};
    QCOMPARE(widget.calls, calls);
  }

  void aBackendWithoutPiecesGetsTheTextWhole() {
    CountingWidget widget("");
    widget.ForReplacement().ClearLines();
    for (int i = 0; i < 100; ++i) widget.AppendLine("a line of text");
    widget.Release();
    QCOMPARE(widget.writes, 1);
    QCOMPARE(widget.Bytes().size(), std::size_t{1600});
  }
};

QTEST_MAIN(HeldTextTest)
#include "held_text_test.moc"
