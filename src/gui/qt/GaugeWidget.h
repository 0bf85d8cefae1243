#pragma once

#include <QImage>
#include <QWidget>

namespace vindrel {

class TGaugeModel;

// Paints a gauge model: the ground in the base colour, from the left a bar of Percent() of the
// width in the text colour, and "%d%" centred with the pixels under its glyphs inverted, so it
// reads on both and changes colour where it straddles the bar's end; the glyphs' edges are
// smoothed (a pixel partly covered turns part of the way to its inverse). Composed in an image
// at the screen's device pixel ratio and put on the screen in one piece. To assistive
// technology a progress bar with the model's value (GaugeAccessible.h).
class GaugeWidget : public QWidget {
 public:
  GaugeWidget(const TGaugeModel& model, QWidget* parent);
  const TGaugeModel& Model() const { return model_; }
  // The model has moved: painted at once when visible, and told to assistive technology.
  void Moved();
  // The picture a paint puts on the screen, in device pixels.
  QImage Compose() const;
  int PaintCount() const { return paints_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const TGaugeModel& model_;
  int paints_ = 0;
};

}  // namespace vindrel
