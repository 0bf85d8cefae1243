// The copy of an editor's text that operations work on: read from the widget only where the old
// text matters, and handed back in one piece.
#include <QTest>
#include <string>

#include "gui/vcl/HeldText.h"

using namespace vindrel;

namespace {

// A widget that is only its bytes, counting how often they are read and written.
class CountingWidget : public THeldText {
 public:
  explicit CountingWidget(std::string bytes) : bytes_(std::move(bytes)) {}
  const std::string& Bytes() const { return bytes_; }
  mutable int reads = 0;
  int writes = 0;

 protected:
  std::string ReadWidgetBytes() const override {
    ++reads;
    return bytes_;
  }
  void WriteWidgetBytes(const std::string& bytes) override {
    ++writes;
    bytes_ = bytes;
  }

 private:
  std::string bytes_;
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
};

QTEST_MAIN(HeldTextTest)
#include "held_text_test.moc"
