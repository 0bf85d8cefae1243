#pragma once

#include <functional>

namespace vindrel {

// A progress gauge's numbers: MinValue (0), MaxValue and a clamped Progress, shown as the whole
// percentage. Calls the redraw callback inside the setter whenever the gauge must repaint: on
// every new MaxValue, and on a Progress change only when the percentage changes.
class TGaugeModel {
 public:
  using RedrawFn = std::function<void()>;
  explicit TGaugeModel(RedrawFn redraw = {});

  int MinValue() const { return min_; }
  int MaxValue() const { return max_; }
  int Progress() const { return progress_; }
  int Percent() const;  // floor(100 * (Progress - Min) / (Max - Min)), 0 when Max == Min

  void SetMaxValue(int value);  // throws EInvalidOperation below MinValue
  void SetProgress(int value);  // clamped, never throws
  void SetRedraw(RedrawFn redraw) { redraw_ = std::move(redraw); }

 private:
  void Redraw();
  int min_ = 0;
  int max_ = 100;
  int progress_ = 0;
  RedrawFn redraw_;
};

}  // namespace vindrel
