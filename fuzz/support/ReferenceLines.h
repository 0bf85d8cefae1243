#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vindrel::fuzz {

// The lines of a line file's bytes, the plain way: the data stops before the first Ctrl-Z; CR LF
// or a lone CR ends a line; a last piece without a line end is a line when it is not empty.
inline std::vector<std::string> SplitFileLines(std::string_view bytes) {
  const std::size_t stop = bytes.find('\x1A');
  if (stop != std::string_view::npos) bytes = bytes.substr(0, stop);
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r') {
      lines.push_back(line);
      line.clear();
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      line += bytes[i];
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// An editor's text and its lines, recomputed from the text at every look. CR LF, a lone CR and
// a lone LF each break a line; the empty piece after the last break is no line.
class TReferenceEditor {
 public:
  const std::string& Text() const { return text_; }

  void SetText(std::string_view text) { text_ = std::string(text.substr(0, text.find('\0'))); }
  void Clear() { text_.clear(); }

  void Append(std::string_view s) {
    std::string piece;
    if (text_.empty() || text_.back() == '\r' || text_.back() == '\n') {
      piece = std::string(s) + "\r\n";
    } else {
      piece = "\r\n" + std::string(s);
    }
    text_ += piece.substr(0, piece.find('\0'));
  }

  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text_.size(); ++i) {
      const char c = text_[i];
      if (c == '\r' || c == '\n') {
        lines.push_back(line);
        line.clear();
        if (c == '\r' && i + 1 < text_.size() && text_[i + 1] == '\n') ++i;
      } else {
        line += c;
      }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
  }

 private:
  std::string text_;
};

}  // namespace vindrel::fuzz
