#include "batch/ProgressLine.h"

#include "core/lists/GaugeModel.h"

namespace vindrel {

void TProgressLine::Follow(TGaugeModel& gauge, std::string step) {
  if (!enabled_) return;
  gauge.SetRedraw([this, &gauge, step = std::move(step)] { Show(step, gauge.Percent()); });
}

void TProgressLine::Show(const std::string& step, int percent) {
  // Erased to the end: the loading and generating steps take turns on the line as rows come.
  std::fprintf(stream_, "\rvindrel-batch: %s %3d%%\x1b[K", step.c_str(), percent);
  std::fflush(stream_);
  shown_ = true;
}

void TProgressLine::Clear() {
  if (!shown_) return;
  std::fputs("\r\x1b[K", stream_);  // back to the start, erase to the end of the line
  std::fflush(stream_);
  shown_ = false;
}

}  // namespace vindrel
