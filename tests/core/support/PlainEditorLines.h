#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "core/texts/EditorLines.h"
#include "core/texts/TextLines.h"

namespace vindrel::test {

// An editor that keeps its lines in a TTextLines and promises no more than IEditorLines must:
// its lines may change while they are read (LinesStayAsRead false), and whole lines go in one by
// one (the AppendWholeLines of IEditorLines). It notes whether it was used on a thread other than
// the one that made it, as such an editor may not be.
class PlainEditorLines : public IEditorLines {
 public:
  explicit PlainEditorLines(std::string text = {}) : lines(std::move(text)) {}

  int LineCount() const override {
    Note();
    return lines.LineCount();
  }
  std::string LineAt(int i) const override {
    Note();
    return lines.LineAt(i);
  }
  void AppendLine(std::string_view s) override {
    Note();
    lines.AppendLine(s);
  }
  void ClearLines() override {
    Note();
    lines.ClearLines();
  }

  bool UsedOnAnotherThread() const { return used_on_another_thread_; }

  TTextLines lines;

 private:
  void Note() const {
    if (std::this_thread::get_id() != owner_) used_on_another_thread_ = true;
  }

  const std::thread::id owner_ = std::this_thread::get_id();
  mutable std::atomic<bool> used_on_another_thread_{false};
};

}  // namespace vindrel::test
