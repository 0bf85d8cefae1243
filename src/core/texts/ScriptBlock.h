#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/texts/EditorLines.h"
#include "core/texts/TextLines.h"

namespace vindrel {

// The script text of a run of rows expanded apart from the script itself (on a thread of its
// own), kept until AppendTo appends it to the script as AppendLine of each line in turn would.
// Whole lines (IsWholeLine) are kept each followed by CR LF, which is what appending them to a
// script that is empty or ends in a break adds. A line that is not whole (a break or a NUL in it)
// adds what the script it goes to makes of it, so it is kept as it came, in its place among the
// whole ones, and appended with AppendLine. LineCount and LineAt see the whole lines alone.
class TScriptBlock : public IEditorLines {
 public:
  TScriptBlock() = default;
  // An empty block in the room of an earlier one's text (room's bytes are dropped).
  explicit TScriptBlock(std::string room);

  int LineCount() const override { return lines_.LineCount(); }
  std::string LineAt(int i) const override { return lines_.LineAt(i); }
  void AppendLine(std::string_view s) override;
  void ClearLines() override;
  void ExpectAppends(std::size_t bytes) override { lines_.ExpectAppends(bytes); }

  // The whole lines appended so far, each followed by CR LF.
  std::string_view Text() const { return lines_.Text(); }
  // Appends the lines to script in the order they came, as AppendLine of each would, and
  // empties the block: the whole lines together (IEditorLines::TakeWholeLines where no other
  // line came between them). Gives back the room of a text the script is done with, for
  // another block (or none).
  std::string AppendTo(IEditorLines& script);

 private:
  // A line that is not whole: its bytes in other_text_, placed before the whole line that
  // begins at byte at of lines_'s text.
  struct TOtherLine {
    std::size_t at;
    std::size_t begin;
    std::size_t size;
  };

  TTextLines lines_;
  std::vector<TOtherLine> others_;
  std::string other_text_;
};

}  // namespace vindrel
