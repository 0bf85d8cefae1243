#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace vindrel {

// What the two backends' editors share: both are Scintilla (QScintilla on Linux, Scintilla's
// own Win32 control on Windows), driven here through Scintilla's messages alone, which the
// backend passes on. Sets the editor up as a plain text box, hands it a text in pieces with
// room made for the whole at once, and reads its text in place. Backend-only settings (code
// page, colours, notifications, scroll bar policy) stay with the backend.
class TScintillaText {
 public:
  // One Scintilla message to the editor, with its two parameters; gives its result.
  using Send =
      std::function<std::intptr_t(unsigned message, std::uintptr_t wparam, std::intptr_t lparam)>;
  explicit TScintillaText(Send send) : send_(std::move(send)) {}

  // A plain text box: a new document without style bytes (with no colouring they would all be
  // 0, one beside every byte of the text) and with 32-bit positions (a text handed over of a
  // gigabyte or more gets a new document with 64-bit positions where the address space allows a
  // text beyond 2 GB, and a smaller one a new 32-bit document again, with the same code page and
  // tab width); no margins but two pixels on the left; no wrapping (and a layout kept for the
  // caret's line alone) and no horizontal scroll bar (a long line scrolls sideways with the
  // caret); Enter inserts CR LF; line ends not shown; no caret line; lines break at CR LF, a lone
  // CR and a lone LF alone, as in the editors' line model, never at a Unicode line end. The
  // editor holds the new document alone: its earlier one is let go (a backend that must keep it
  // takes a reference first).
  void SetUpPlainTextBox() const;

  // A text handed over in place of the editor's: BeginText with the bytes expected in all and
  // the first piece, AppendText with every piece in order (the first included), EndText after
  // the last. Room is made for all the bytes expected at once, with some to spare for typing,
  // and the table of line starts sized from the first piece's lines. No undo record is kept of
  // it: it would be a second copy of the text.
  void BeginText(std::size_t expected_bytes, std::string_view first_piece) const;
  void AppendText(std::string_view piece) const;
  void EndText() const;
  // The same for a text handed over in one piece.
  void SetText(std::string_view text) const;

  // The editor's text in place, in one piece (the buffer's gap moved behind it): valid until
  // the text changes.
  std::string_view TextInPlace() const;
  // The line breaks in the editor's text, as the editor has counted them.
  std::size_t LineBreaks() const;

 private:
  // A new empty document in the editor's, with the old one's settings.
  void UseNewDocument(bool large_positions) const;
  std::intptr_t Call(unsigned message, std::uintptr_t wparam = 0, std::intptr_t lparam = 0) const {
    return send_(message, wparam, lparam);
  }

  Send send_;
};

}  // namespace vindrel
