#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/texts/EditorLines.h"
#include "core/texts/TextLines.h"

namespace vindrel {

// The script text of a run of rows expanded apart from the script itself (on a thread of its
// own): a script to append to that keeps whole lines alone (IsWholeLine), each followed by
// CR LF, which is what appending them to a script that is empty or ends in a break adds. The
// first line that is not whole throws TScriptBlock::NotWhole: such a run is expanded into the
// script itself instead, where the line rule for it applies.
class TScriptBlock : public IEditorLines {
 public:
  struct NotWhole {};

  TScriptBlock() = default;
  // An empty block in the room of an earlier one's text (room's bytes are dropped).
  explicit TScriptBlock(std::string room);

  int LineCount() const override { return lines_.LineCount(); }
  std::string LineAt(int i) const override { return lines_.LineAt(i); }
  void AppendLine(std::string_view s) override;
  void ClearLines() override { lines_.ClearLines(); }
  void ExpectAppends(std::size_t bytes) override { lines_.ExpectAppends(bytes); }

  // The lines appended so far, each followed by CR LF.
  std::string_view Text() const { return lines_.Text(); }
  // The text taken out, for its room to serve another block; the block is empty after.
  std::string TakeText() { return lines_.TakeText(); }

 private:
  TTextLines lines_;
};

}  // namespace vindrel
