#include "core/texts/ScriptBlock.h"

#include <utility>

namespace vindrel {

TScriptBlock::TScriptBlock(std::string room) {
  room.clear();
  lines_.SetText(std::move(room));
}

void TScriptBlock::AppendLine(std::string_view s) {
  if (!TTextLines::IsWholeLine(s)) throw NotWhole{};
  lines_.AppendLine(s);
}

}  // namespace vindrel
