#include "core/texts/BlockExpansion.h"

#include <mutex>
#include <string>
#include <utility>

namespace vindrel {

TBlockExpansion::TBlockExpansion(const IEditorLines& script_template, IEditorLines& script)
    : script_template_(script_template), script_(script) {
  if (!script_template.LinesStayAsRead() || &script_template == &script) return;
  copied_ = true;
  std::string line;
  for (int i = 0, count = script_template.LineCount(); i < count; ++i) {
    script_template.LineAt(i, line);
    template_copy_.AppendLine(line);
  }
}

std::string TBlockExpansion::SpareText() {
  std::lock_guard lock(spare_mutex_);
  if (spare_texts_.empty()) return {};
  std::string text = std::move(spare_texts_.back());
  spare_texts_.pop_back();
  return text;
}

void TBlockExpansion::GiveBackText(std::string text) {
  std::lock_guard lock(spare_mutex_);
  spare_texts_.push_back(std::move(text));
}

}  // namespace vindrel
