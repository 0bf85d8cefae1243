/*
 * Keeps a gauge's progress within its range and calls the redraw callback after the new value is
 * stored, so the callback reads current numbers.
 */
#include "core/lists/GaugeModel.h"

#include <climits>
#include <string>

#include "core/base/Errors.h"

namespace vindrel {

TGaugeModel::TGaugeModel(RedrawFn redraw) : redraw_(std::move(redraw)) {}

int TGaugeModel::Percent() const {
  if (max_ == min_) return 0;
  // Widened before the arithmetic: in a 32-bit int, done * 100 would overflow from 21,474,837 on.
  const long long done = static_cast<long long>(progress_) - min_;
  const long long span = static_cast<long long>(max_) - min_;
  return static_cast<int>(done * 100 / span);
}

void TGaugeModel::SetMaxValue(int value) {
  if (value == max_) return;
  if (value < min_) {
    throw EInvalidOperation("Value must be between " + std::to_string(min_ + 1) + " and " +
                            std::to_string(INT_MAX));
  }
  max_ = value;
  if (progress_ > value) progress_ = value;
  Redraw();
}

void TGaugeModel::SetProgress(int value) {
  const int shown = Percent();
  if (value < min_) value = min_;
  if (value > max_) value = max_;
  if (value == progress_) return;
  progress_ = value;
  // With a maximum of 1000, going from 10 to 19 stays at 1 percent and repaints nothing.
  if (Percent() != shown) Redraw();
}

void TGaugeModel::Redraw() {
  if (redraw_) redraw_();
}

}  // namespace vindrel
