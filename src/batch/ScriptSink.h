#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "core/texts/EditorLines.h"
#include "core/texts/TextLines.h"

namespace vindrel {

// The script editor of a run that only appends, handing its text on as it grows instead of
// holding it all. Lines go into a small TTextLines; whenever that has reached the piece size and
// ends in a complete line break, its lines are handed on as the script save writes them (each
// followed by CR LF) and it starts empty again. A text cut just after a complete break has the
// same lines as its two parts one after the other, and an empty editor takes the next line as
// one that ends in a break does, so the pieces together are exactly the bytes that saving the
// whole script from one editor would write. Finish hands on the rest.
//
// The buffer of a piece handed on is filled again with the next one: a run costs no fresh
// memory per piece.
//
// Lines already handed on are gone: LineAt serves only those not yet handed on, and ClearLines
// works only before the first piece (the generator clears the script once, at its start); both
// throw std::logic_error otherwise.
class TScriptSink : public IEditorLines {
 public:
  using PieceFn = std::function<void(std::string_view bytes)>;
  static constexpr std::size_t kDefaultPieceSize = std::size_t{1} << 20;

  explicit TScriptSink(PieceFn piece, std::size_t piece_size = kDefaultPieceSize);

  int LineCount() const override;
  std::string LineAt(int i) const override;
  void AppendLine(std::string_view s) override;
  void ClearLines() override;

  // Hands on what is left. Append nothing after it.
  void Finish();

 private:
  void HandOn();

  PieceFn piece_;
  std::size_t piece_size_;
  TTextLines lines_;
  int handed_lines_ = 0;
  bool handed_any_ = false;
  std::string bytes_;  // scratch for a piece that needs its breaks rewritten
};

}  // namespace vindrel
