// The editor line model under any run of appends, clears and typed texts: its text must follow
// the append rule, and its lines, whenever they are looked at, must be those of the text
// recomputed naively.
//
// Input: a run of steps. A step byte b does, by b % 4: clear; append the next b / 4 bytes as a
// line; set the text to the next b / 4 bytes (what typing leaves); or look at the lines.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/texts/TextLines.h"
#include "support/Check.h"
#include "support/ReferenceLines.h"

using vindrel::TTextLines;
using vindrel::fuzz::TReferenceEditor;

namespace {

void CheckLines(const TTextLines& editor, const TReferenceEditor& expected, bool backwards) {
  const std::vector<std::string> lines = expected.Lines();
  FUZZ_CHECK(editor.LineCount() == static_cast<int>(lines.size()));
  const int count = static_cast<int>(lines.size());
  for (int k = 0; k < count; ++k) {
    const int i = backwards ? count - 1 - k : k;
    FUZZ_CHECK(editor.LineAt(i) == lines[i]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TTextLines editor;
  TReferenceEditor expected;
  std::size_t p = 0;
  while (p < size) {
    const std::uint8_t step = data[p++];
    const std::size_t length = std::min<std::size_t>(step / 4, size - p);
    const std::string_view piece(reinterpret_cast<const char*>(data) + p, length);
    switch (step % 4) {
      case 0:
        editor.ClearLines();
        expected.Clear();
        break;
      case 1:
        editor.AppendLine(piece);
        expected.Append(piece);
        p += length;
        break;
      case 2:
        editor.SetText(std::string(piece));
        expected.SetText(piece);
        p += length;
        break;
      case 3:
        CheckLines(editor, expected, (step & 4) != 0);
        break;
    }
    FUZZ_CHECK(editor.Text() == expected.Text());
    FUZZ_CHECK(editor.Text().find('\0') == std::string::npos);
  }
  CheckLines(editor, expected, false);
  return 0;
}
