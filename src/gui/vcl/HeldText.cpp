#include "gui/vcl/HeldText.h"

#include <algorithm>

namespace vindrel {

TTextLines& THeldText::Hold() {
  if (!held_) {
    if (const std::optional<std::string_view> in_place = WidgetBytesInPlace()) {
      lines_.SetView(*in_place, WidgetLineBreaks());
    } else {
      lines_.SetText(ReadWidgetBytes());
    }
    held_ = true;
  }
  return lines_;
}

TTextLines& THeldText::Held() {
  GatherPieces();
  return Hold();
}

TTextLines& THeldText::ForChange() {
  TTextLines& lines = Held();
  if (!pending_) {
    pending_ = true;
    ChangeStartsPending();
  }
  return lines;
}

TTextLines& THeldText::ForReplacement() {
  if (in_pieces_) {
    // What the pieces brought is replaced as well: the whole text goes at Release.
    EndPieceRun();
    held_ = false;
  }
  if (!held_) {
    lines_.ClearLines();
    held_ = true;
  }
  return ForChange();
}

void THeldText::AppendLine(std::string_view s) {
  if (!in_pieces_) ForChange();
  lines_.AppendLine(s);
  SendFullPiece();
}

void THeldText::AppendWholeLines(std::string_view text) {
  if (!in_pieces_) ForChange();
  // Lines enough for half a piece or more go to the widget as they are, without a copy (a
  // generated script's blocks are about a piece each, some bytes short of it or beyond).
  if (lines_.Text().empty() && SendPiece(text, PieceBytes() / 2)) return;
  lines_.AppendWholeLines(text);
  SendFullPiece();
}

void THeldText::ExpectAppends(std::size_t bytes) {
  if (!in_pieces_) ForChange();
  const std::size_t so_far = sent_ + lines_.Text().size();
  expected_ = so_far + std::min(bytes, ~std::size_t{0} - so_far);
  // Where pieces go out, the copy never holds much more than one.
  lines_.ExpectAppends(TakesPieces() ? std::min(bytes, PieceBytes() + (PieceBytes() >> 3)) : bytes);
}

void THeldText::SendFullPiece() {
  if (SendPiece(lines_.Text(), PieceBytes())) lines_.ClearKeepingRoom();
}

bool THeldText::SendPiece(std::string_view text, std::size_t least) {
  const bool complete = expected_ > 0 && sent_ + text.size() >= expected_;
  if (!(complete || text.size() >= least) || text.empty() || text.back() != '\n' || gathered_ ||
      !TakesPieces()) {
    return false;
  }
  writing_ = true;
  if (!in_pieces_) {
    BeginPieces(std::max(expected_, text.size()), text);
    in_pieces_ = true;
  }
  // Appends beyond what was expected go in full pieces again, not one by one.
  if (complete) expected_ = 0;
  WritePiece(text);
  writing_ = false;
  sent_ += text.size();
  return true;
}

void THeldText::GatherPieces() {
  if (!in_pieces_) return;
  EndPieceRun();
  gathered_ = true;
  std::string whole = ReadWidgetBytes();
  whole += lines_.Text();
  lines_.SetText(std::move(whole));
}

void THeldText::EndPieceRun() {
  writing_ = true;
  EndPieces();
  writing_ = false;
  in_pieces_ = false;
  sent_ = 0;
}

void THeldText::Release() {
  // A text still read in place is the widget's own: nothing to hand back.
  if (pending_ && !lines_.IsView()) {
    writing_ = true;
    if (in_pieces_) {
      if (!lines_.Text().empty()) WritePiece(lines_.Text());
    } else {
      WriteWidgetBytes(lines_.Text());
    }
    writing_ = false;
  }
  pending_ = false;
  if (in_pieces_) EndPieceRun();
  expected_ = 0;
  gathered_ = false;
  if (held_) {
    // The copy goes, buffer and all: assigning an empty text would keep the buffer.
    TTextLines released = std::move(lines_);
    lines_ = TTextLines();
    held_ = false;
  }
}

void THeldText::WidgetChanged() {
  if (!writing_) held_ = false;
}

}  // namespace vindrel
