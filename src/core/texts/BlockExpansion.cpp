/*
 * Copies the template's lines once at construction, so that the jobs Run expands on other threads
 * read that copy and never the template itself.
 */
#include "core/texts/BlockExpansion.h"

#include <string>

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

}  // namespace vindrel
