#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/texts/TextLines.h"

namespace vindrel {

// The lines of an editor widget while an operation works on them: the widget's text, read from
// it once at the first use, in place where the widget holds the bytes as they are (no copy), and
// copied at the first change; a changed text goes back to the widget in one piece at Release. A
// backend derives from it and supplies the hooks that read and write the widget's bytes, and
// calls WidgetChanged when the widget's text changes.
//
// A long run of appends (a generated script) may instead reach a backend that takes its text in
// pieces: whenever the copy has grown to PieceBytes and ends in a line break, it goes to the
// widget and the copy starts again from empty, so the whole text is never held twice; whole
// lines appended at once, half a piece or more, go while the copy is empty as they are. The
// pieces together are exactly the text the copy would have held; a read of the text in between
// gathers them back from the widget, and the text then goes back whole at Release, as without
// pieces (so that reads between appends do not send and gather the text again and again). Once
// the appends have brought all the bytes ExpectAppends announced, the rest goes at once, so that
// the text is in the widget when the run's last append returns.
class THeldText {
 public:
  virtual ~THeldText() = default;

  // The text to read, taken from the widget at the first read.
  TTextLines& Held();
  // The text to change; the change reaches the widget at the next Release.
  TTextLines& ForChange();
  // The same for a change that replaces the whole text: the widget's text is not read for it.
  TTextLines& ForReplacement();
  // ForChange().AppendLine(s), ForChange().AppendWholeLines(text) and
  // ForChange().ExpectAppends(bytes), with pieces where the backend takes them.
  void AppendLine(std::string_view s);
  void AppendWholeLines(std::string_view text);
  void ExpectAppends(std::size_t bytes);
  // Hands a changed text to the widget and lets the copy go.
  void Release();

  // The widget's text changed: the copy is stale, unless the change is our own writing.
  void WidgetChanged();
  // A change is waiting for the next Release.
  bool ChangePending() const { return pending_; }

 protected:
  virtual std::string ReadWidgetBytes() const = 0;
  // The widget's bytes where it holds them as they are, read in place: valid until its text
  // changes. None where the widget holds them otherwise (ReadWidgetBytes then copies them).
  virtual std::optional<std::string_view> WidgetBytesInPlace() const { return std::nullopt; }
  // The line breaks in those bytes (CR LF, a lone CR, a lone LF) where the widget has counted
  // them already.
  virtual std::optional<std::size_t> WidgetLineBreaks() const { return std::nullopt; }
  virtual void WriteWidgetBytes(std::string_view bytes) = 0;
  // Called when a change starts to wait for Release; a backend may arrange a Release then.
  virtual void ChangeStartsPending() {}

  // A backend that takes a text in pieces says so, and then gets BeginPieces (the widget's text
  // is to be replaced by about expected_bytes, of which first_piece is the start; the widget
  // may make room), each piece in order, the first one included, with WritePiece, and EndPieces
  // once the last one is written.
  virtual bool TakesPieces() const { return false; }
  virtual std::size_t PieceBytes() const { return std::size_t{1} << 20; }
  virtual void BeginPieces(std::size_t expected_bytes, std::string_view first_piece) {
    (void)expected_bytes;
    (void)first_piece;
  }
  virtual void WritePiece(std::string_view bytes) { (void)bytes; }
  virtual void EndPieces() {}

 private:
  TTextLines& Hold();
  // Sends the copy as the next piece when it is full, or holds the rest of the expected text, and
  // ends in a line break.
  void SendFullPiece();
  // Sends text (the copy's, or lines that follow it when it is empty) as the next piece where it
  // has at least least bytes, or is the rest of the expected text, and ends in a line break; true
  // if sent.
  bool SendPiece(std::string_view text, std::size_t least);
  // Ends a run of pieces: the widget's text and the copy made one text again, in the copy.
  void GatherPieces();
  // Tells the backend the pieces are over.
  void EndPieceRun();

  TTextLines lines_;
  bool held_ = false;
  bool pending_ = false;
  bool writing_ = false;
  bool in_pieces_ = false;    // pieces are in the widget; lines_ holds what follows them
  std::size_t sent_ = 0;      // bytes sent in pieces
  std::size_t expected_ = 0;  // the whole text's expected size, from ExpectAppends
  bool gathered_ = false;     // pieces were gathered back: none again until Release
};

}  // namespace vindrel
