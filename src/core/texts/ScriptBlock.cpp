/*
 * Collects expanded lines in two stores, whole lines in one text and the others beside it with
 * their positions, and merges them again in AppendTo.
 */
#include "core/texts/ScriptBlock.h"

#include <utility>

namespace vindrel {

TScriptBlock::TScriptBlock(std::string room) {
  room.clear();
  lines_.SetText(std::move(room));
}

void TScriptBlock::AppendLine(std::string_view s) {
  if (TTextLines::IsWholeLine(s)) {
    lines_.AppendLine(s);
    return;
  }
  // After the whole line "ab", 4 bytes with its break, such a line gets at = 4.
  others_.push_back({lines_.Text().size(), other_text_.size(), s.size()});
  other_text_.append(s);
}

void TScriptBlock::ClearLines() {
  lines_.ClearLines();
  others_.clear();
  other_text_.clear();
}

std::string TScriptBlock::AppendTo(IEditorLines& script) {
  std::string text = lines_.TakeText();
  if (others_.empty()) {
    script.TakeWholeLines(text);
    return text;
  }
  const std::string_view whole = text;
  const std::string_view others = other_text_;
  std::size_t begin = 0;
  for (const TOtherLine& other : others_) {
    // Two such lines in a row share one at, with no whole text between them to append.
    if (other.at > begin) script.AppendWholeLines(whole.substr(begin, other.at - begin));
    script.AppendLine(others.substr(other.begin, other.size));
    begin = other.at;
  }
  if (whole.size() > begin) script.AppendWholeLines(whole.substr(begin));
  others_.clear();
  other_text_.clear();
  return text;
}

}  // namespace vindrel
