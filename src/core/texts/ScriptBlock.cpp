#include "core/texts/ScriptBlock.h"

namespace vindrel {

void TScriptBlock::AppendLine(std::string_view s) {
  if (!TTextLines::IsWholeLine(s)) throw NotWhole{};
  lines_.AppendLine(s);
}

}  // namespace vindrel
