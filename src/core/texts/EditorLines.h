#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace vindrel {

// The line list of an editor, the only way operations touch an editor's text. Reading lines and
// appending them do not fail in an editor (a sink that writes a file, TStreamedSave, holds its
// failures for its end); an editor's text grows where memory allows. The text never holds a NUL;
// CR LF, a lone CR and a lone LF each break a line; the empty piece after the last break is no
// line. For one thread at a time: the operation's.
class IEditorLines {
 public:
  virtual ~IEditorLines() = default;
  virtual int LineCount() const = 0;
  // Line i (0 <= i < LineCount()) without its break, whole whatever its length.
  virtual std::string LineAt(int i) const = 0;
  // The same into line, reusing its storage: for reading many lines in a row.
  virtual void LineAt(int i, std::string& line) const { line = LineAt(i); }
  // Adds s as the new last line: s + CR LF when the text is empty or ends in a break, otherwise
  // CR LF + s; the piece is cut before its first NUL.
  virtual void AppendLine(std::string_view s) = 0;
  virtual void ClearLines() = 0;
  // Adds the lines of text, which holds whole lines (TTextLines::IsWholeLine) each followed by
  // CR LF, as AppendLine of each in turn would add them.
  virtual void AppendWholeLines(std::string_view text) {
    for (std::size_t begin = 0; begin < text.size();) {
      const std::size_t end = std::min(text.find("\r\n", begin), text.size());
      AppendLine(text.substr(begin, end - begin));
      begin = end + 2;
    }
  }
  // AppendWholeLines(text), where the editor may keep text's storage instead of copying its
  // bytes: text is left empty, holding the room of a string the editor is done with, or none.
  virtual void TakeWholeLines(std::string& text) {
    AppendWholeLines(text);
    text.clear();
  }
  // True where the lines change only through the calls here that change them: reading them
  // changes nothing, and nothing else writes them. Lines read once then stay as they were read
  // until such a call. False where that cannot be told.
  virtual bool LinesStayAsRead() const { return false; }
  // A hint before a long run of appends: about bytes more are coming, so the text may make room
  // for them at once instead of growing step by step. Changes nothing that can be read.
  virtual void ExpectAppends(std::size_t bytes) { (void)bytes; }
  // Calls piece with every line in order, each followed by CR LF, in pieces that together are
  // exactly those bytes (what a save writes). An editor that holds its lines so gives them in
  // long pieces read in place; by default each line is a piece of its own.
  virtual void ForEachCrLfPiece(const std::function<void(std::string_view)>& piece) const {
    std::string line;
    for (int i = 0, count = LineCount(); i < count; ++i) {
      LineAt(i, line);
      line += "\r\n";
      piece(line);
    }
  }
};

}  // namespace vindrel
