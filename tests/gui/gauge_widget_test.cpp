// What a gauge shows: ground, bar and the inverted percentage text with smoothed edges, at the
// screen's device pixel ratio; painted inside the call that moves it; what assistive technology
// learns of it.
#include <QAccessible>
#include <QSet>
#include <QTest>
#include <cmath>

#include "core/lists/GaugeModel.h"
#include "gui/qt/ControlImpl.h"
#include "gui/qt/GaugeWidget.h"
#include "support/WindowUnderTest.h"

using namespace vindrel;

namespace {

// How far a pixel has turned from its plain colour towards that colour's inverse: 0 plain, 1
// inverted, between on a smoothed edge; -1 when it is no such blend of the two.
double Towards(QRgb pixel, QRgb plain) {
  const int p[3] = {qRed(pixel), qGreen(pixel), qBlue(pixel)};
  const int c[3] = {qRed(plain), qGreen(plain), qBlue(plain)};
  int widest = 0;  // the channel where plain and inverse lie furthest apart
  for (int i = 1; i < 3; ++i) {
    if (std::abs(255 - 2 * c[i]) > std::abs(255 - 2 * c[widest])) widest = i;
  }
  const int span = 255 - 2 * c[widest];
  if (span == 0) return -1;
  const double t = double(p[widest] - c[widest]) / span;
  if (t < -0.01 || t > 1.01) return -1;
  for (int i = 0; i < 3; ++i) {
    if (std::abs(p[i] - (c[i] + (255 - 2 * c[i]) * t)) > 2) return -1;
  }
  return t;
}

// The largest turn towards the inverse in a column range of the picture, over its plain colour.
double MostTurned(const QImage& image, int x0, int x1, QRgb plain) {
  double most = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = x0; x < x1; ++x) most = std::max(most, Towards(image.pixel(x, y), plain));
  }
  return most;
}

// The picture at the scale the tests run at (QT_SCALE_FACTOR, 1 when unset).
int ExpectedRatio() {
  return qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
             ? qEnvironmentVariableIntValue("QT_SCALE_FACTOR")
             : 1;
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
    const int ratio = int(image.devicePixelRatio());
    const QRgb ground = gauge.palette().color(QPalette::Base).rgb() | 0xFF000000;
    const QRgb bar = gauge.palette().color(QPalette::Text).rgb() | 0xFF000000;
    // Every pixel is the bar left of its end and the ground after it or, under the text's
    // glyphs, turned towards the inverse of that: wholly inside a glyph, partly at its edges.
    int inverted = 0, edges = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QRgb plain = x < barWidth * ratio ? bar : ground;
        const double t = Towards(image.pixel(x, y), plain);
        QVERIFY2(t >= 0, qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
        if (t > 0.9) ++inverted;
        if (t > 0.1 && t <= 0.9) ++edges;
      }
    }
    QVERIFY(inverted >= 5);  // the text is there
    QVERIFY(edges > 20);     // with smooth edges
    for (int x = 0; x < image.width(); ++x)
      QCOMPARE(image.pixel(x, 0) | 0xFF000000, x < barWidth * ratio ? bar : ground);
  }

  // A percentage that straddles the bar's end changes colour there.
  void textChangesColourAtTheBarsEnd() {
    TGaugeModel model;
    model.SetMaxValue(2);
    model.SetProgress(1);  // 50 %: the bar ends under the middle of "50%"
    GaugeWidget gauge(model, nullptr);
    gauge.resize(151, 19);
    const QImage image = gauge.Compose();
    const int end = 75 * int(image.devicePixelRatio());
    const QRgb ground = gauge.palette().color(QPalette::Base).rgb() | 0xFF000000;
    const QRgb bar = gauge.palette().color(QPalette::Text).rgb() | 0xFF000000;
    QVERIFY(MostTurned(image, 0, end, bar) > 0.75);
    QVERIFY(MostTurned(image, end, image.width(), ground) > 0.75);
  }

  // At a scale of 2 (QT_SCALE_FACTOR=2) the picture has twice the pixels each way and the text
  // is drawn at that resolution: not the 1x picture with every pixel doubled.
  void paintsAtTheDevicePixelRatio() {
    const int ratio = ExpectedRatio();
    TGaugeModel model;
    model.SetMaxValue(3);
    model.SetProgress(1);  // 33 %
    GaugeWidget gauge(model, nullptr);
    gauge.resize(151, 19);
    gauge.show();
    QVERIFY(QTest::qWaitForWindowExposed(&gauge));
    QCOMPARE(gauge.devicePixelRatio(), qreal(ratio));
    const QImage image = gauge.Compose();
    QCOMPARE(image.size(), QSize(151, 19) * ratio);
    QCOMPARE(image.devicePixelRatio(), qreal(ratio));
    // The bar ends at 33 % of the width in device pixels.
    const QRgb ground = gauge.palette().color(QPalette::Base).rgb() | 0xFF000000;
    QVERIFY(image.pixel(151 * 33 / 100 * ratio - 1, 0) != ground);
    QCOMPARE(image.pixel(151 * 33 / 100 * ratio, 0) | 0xFF000000, ground);
    if (ratio < 2) return;
    int finer = 0;  // aligned 2x2 blocks whose pixels are not all alike
    for (int y = 0; y + 1 < image.height(); y += 2) {
      for (int x = 0; x + 1 < image.width(); x += 2) {
        const QRgb c = image.pixel(x, y);
        if (image.pixel(x + 1, y) != c || image.pixel(x, y + 1) != c ||
            image.pixel(x + 1, y + 1) != c)
          ++finer;
      }
    }
    QVERIFY(finer > 10);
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

  // A reader finds each gauge as a progress bar named by its group box, with the numbers it
  // says the percentage from, and the window as a frame. (That it is told of the moves is seen
  // on a real accessibility bus: tests/gui/reader.)
  void aProgressBarWithItsValueToAssistiveTechnology() {
    test::WindowUnderTest window;
    TForm1& form = window.Form();
    QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(WidgetOf(form));
    QCOMPARE(frame->role(), QAccessible::Window);
    QCOMPARE(frame->text(QAccessible::Name), QStringLiteral("Vindrel"));
    const struct {
      TGauge& gauge;
      QString name;
    } gauges[] = {{form.Gauge2, QStringLiteral("Lista")}, {form.Gauge1, QStringLiteral("Skript")}};
    for (const auto& [gauge, name] : gauges) {
      GaugeWidget* widget = test::GaugeView(gauge);
      QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(widget);
      QCOMPARE(bar->role(), QAccessible::ProgressBar);
      QCOMPARE(bar->text(QAccessible::Name), name);
      QAccessibleValueInterface* value = bar->valueInterface();
      QVERIFY(value);
      QCOMPARE(value->currentValue().toInt(), 0);
      gauge.Model().SetMaxValue(1000);
      gauge.Model().SetProgress(400);
      gauge.Model().SetProgress(401);
      QCOMPARE(value->minimumValue().toInt(), 0);
      QCOMPARE(value->maximumValue().toInt(), 1000);
      QCOMPARE(value->currentValue().toInt(), 401);
    }
  }
};

QTEST_MAIN(GaugeWidgetTest)
#include "gauge_widget_test.moc"
