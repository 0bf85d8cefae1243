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

  int LineCount() const override { return lines_.LineCount(); }
  std::string LineAt(int i) const override { return lines_.LineAt(i); }
  void AppendLine(std::string_view s) override;
  void ClearLines() override { lines_.ClearLines(); }
  void ExpectAppends(std::size_t bytes) override { lines_.ExpectAppends(bytes); }

  // The lines appended so far, each followed by CR LF.
  std::string_view Text() const { return lines_.Text(); }

 private:
  TTextLines lines_;
};

}  // namespace vindrel
