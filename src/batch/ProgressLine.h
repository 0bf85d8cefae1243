#pragma once

#include <cstdio>
#include <string>

namespace vindrel {

class TGaugeModel;

// One progress line on a terminal ("vindrel-batch: loading list 42%"), rewritten in place as a
// gauge moves and erased at the end. Silent when not enabled (the stream is no terminal).
class TProgressLine {
 public:
  TProgressLine(std::FILE* stream, bool enabled) : stream_(stream), enabled_(enabled) {}
  ~TProgressLine() { Clear(); }
  TProgressLine(const TProgressLine&) = delete;
  TProgressLine& operator=(const TProgressLine&) = delete;

  // Makes gauge report its percentage under the name of step on every redraw.
  void Follow(TGaugeModel& gauge, std::string step);
  // Erases the line, if one is shown.
  void Clear();

 private:
  void Show(const std::string& step, int percent);

  std::FILE* stream_;
  bool enabled_;
  bool shown_ = false;
};

}  // namespace vindrel
