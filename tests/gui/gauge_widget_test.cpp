// What a gauge shows: ground, bar and the inverted percentage text; painted inside the call.
#include <QSet>
#include <QTest>

#include "core/lists/GaugeModel.h"
#include "gui/qt/GaugeWidget.h"

using namespace vindrel;

namespace {

QRgb Inverted(QRgb c) {
  return (~c & 0x00FFFFFF) | 0xFF000000;
}

// The distinct colours in a column range of the picture.
QSet<QRgb> Colours(const QImage& image, int x0, int x1) {
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = x0; x < x1; ++x) colours.insert(image.pixel(x, y) | 0xFF000000);
  }
  return colours;
}

}  // namespace

class GaugeWidgetTest : public QObject {
  Q_OBJECT

 private slots:
  void barGrowsWithThePercentage_data() {
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("progress");
    QTest::addColumn<int>("barWidth");
    QTest::newRow("0 %") << 100 << 0 << 0;
    QTest::newRow("66 % of 151 px") << 3 << 2 << 151 * 66 / 100;
    QTest::newRow("100 %") << 10 << 10 << 151;
    QTest::newRow("no rows") << 0 << 0 << 0;
  }

  void barGrowsWithThePercentage() {
    QFETCH(int, max);
    QFETCH(int, progress);
    QFETCH(int, barWidth);
    TGaugeModel model;
    model.SetMaxValue(max);
    model.SetProgress(progress);
    GaugeWidget gauge(model, nullptr);
    gauge.resize(151, 19);
    const QImage image = gauge.Compose();
    const QRgb ground = gauge.palette().color(QPalette::Base).rgb() | 0xFF000000;
    const QRgb bar = gauge.palette().color(QPalette::Text).rgb() | 0xFF000000;
    // Every pixel is the bar left of its end and the ground after it, or, under the text's
    // glyphs, exactly the inverse of that.
    int inverted = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QRgb plain = x < barWidth ? bar : ground;
        const QRgb pixel = image.pixel(x, y) | 0xFF000000;
        if (pixel != plain) {
          QCOMPARE(pixel, Inverted(plain));
          ++inverted;
        }
      }
    }
    QVERIFY(inverted > 20);  // the text is there
    for (int x = 0; x < 151; ++x)
      QCOMPARE(image.pixel(x, 0) | 0xFF000000, x < barWidth ? bar : ground);
  }

  // A percentage that straddles the bar's end changes colour there.
  void textChangesColourAtTheBarsEnd() {
    TGaugeModel model;
    model.SetMaxValue(2);
    model.SetProgress(1);  // 50 %: the bar ends under the middle of "50%"
    GaugeWidget gauge(model, nullptr);
    gauge.resize(151, 19);
    const QImage image = gauge.Compose();
    const QRgb ground = gauge.palette().color(QPalette::Base).rgb() | 0xFF000000;
    const QRgb bar = gauge.palette().color(QPalette::Text).rgb() | 0xFF000000;
    QVERIFY(Colours(image, 0, 75).contains(Inverted(bar)));
    QVERIFY(Colours(image, 75, 151).contains(Inverted(ground)));
  }

  void paintsInsideTheCallThatMovesIt() {
    TGaugeModel model;
    GaugeWidget gauge(model, nullptr);
    model.SetRedraw([&] { gauge.repaint(); });
    gauge.resize(95, 19);
    gauge.show();
    QVERIFY(QTest::qWaitForWindowExposed(&gauge));
    const int before = gauge.PaintCount();
    model.SetMaxValue(1000);
    QCOMPARE(gauge.PaintCount(), before + 1);  // a new maximum always
    model.SetProgress(1);
    model.SetProgress(2);
    QCOMPARE(gauge.PaintCount(), before + 1);  // still 0 %
    model.SetProgress(10);
    QCOMPARE(gauge.PaintCount(), before + 2);  // 1 %
    model.SetMaxValue(1000);
    QCOMPARE(gauge.PaintCount(), before + 2);  // the same maximum: nothing
  }
};

QTEST_MAIN(GaugeWidgetTest)
#include "gauge_widget_test.moc"
