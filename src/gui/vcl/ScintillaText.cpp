#include "gui/vcl/ScintillaText.h"

#include <Scintilla.h>

#include <algorithm>

#include "core/texts/FreshMemory.h"
#include "core/texts/TextLines.h"

namespace vindrel {

namespace {

// Room the text buffer keeps beyond a text handed over, so that the first keys typed do not
// copy the whole text into a larger buffer.
constexpr std::size_t kTypingRoom = std::size_t{1} << 20;

// A text of this size or more goes into a document with 64-bit positions, where the address space
// allows a text beyond 2 GB; a smaller one into a document with 32-bit positions, whose table of
// line starts takes half the memory and half the copying as it grows (a generated script of a
// million rows reached the editor 0.06-0.08 s sooner so, median of 12 runs, and 19 MB lighter).
// Either leaves room to type beyond the text by a gigabyte or more.
constexpr std::size_t kLargeText = std::size_t{1} << 30;

bool WantsLargePositions(std::size_t bytes) {
  return sizeof(void*) == 8 && bytes >= kLargeText;
}

}  // namespace

void TScintillaText::UseNewDocument(bool large_positions) const {
  // Document options are fixed when a document is created, and these settings belong to the
  // document: the new one takes the old one's.
  const std::intptr_t code_page = Call(SCI_GETCODEPAGE);
  const std::intptr_t tab_width = Call(SCI_GETTABWIDTH);
  const std::intptr_t options =
      SC_DOCUMENTOPTION_STYLES_NONE | (large_positions ? SC_DOCUMENTOPTION_TEXT_LARGE : 0);
  const std::intptr_t document = Call(SCI_CREATEDOCUMENT, 0, options);
  Call(SCI_SETDOCPOINTER, 0, document);
  Call(SCI_RELEASEDOCUMENT, 0, document);  // the editor holds it now
  Call(SCI_SETCODEPAGE, static_cast<std::uintptr_t>(code_page));
  Call(SCI_SETTABWIDTH, static_cast<std::uintptr_t>(tab_width));
  Call(SCI_SETEOLMODE, SC_EOL_CRLF);
  Call(SCI_SETLINEENDTYPESALLOWED, SC_LINE_END_TYPE_DEFAULT);
}

void TScintillaText::SetUpPlainTextBox() const {
  UseNewDocument(false);
  const auto margins = static_cast<std::uintptr_t>(Call(SCI_GETMARGINS));
  for (std::uintptr_t margin = 0; margin < margins; ++margin) {
    Call(SCI_SETMARGINWIDTHN, margin, 0);
  }
  Call(SCI_SETMARGINLEFT, 0, 2);
  Call(SCI_SETWRAPMODE, SC_WRAP_NONE);
  // Layouts kept for the caret's line alone, not one for each of millions of lines.
  Call(SCI_SETLAYOUTCACHE, SC_CACHE_CARET);
  Call(SCI_SETHSCROLLBAR, 0);
  Call(SCI_SETVIEWEOL, 0);
  Call(SCI_SETCARETLINEVISIBLE, 0);
}

void TScintillaText::BeginText(std::size_t expected_bytes, std::string_view first_piece) const {
  const std::size_t room = expected_bytes + kTypingRoom;
  const bool large = WantsLargePositions(room);
  if (large != ((Call(SCI_GETDOCUMENTOPTIONS) & SC_DOCUMENTOPTION_TEXT_LARGE) != 0)) {
    UseNewDocument(large);
  }
  Call(SCI_SETUNDOCOLLECTION, 0);
  Call(SCI_CLEARALL);
  ReadyFreshMemory(room);
  Call(SCI_ALLOCATE, room);
  // The table of line starts made at its full size at once (grown line by line, it is copied
  // again and again): as the first piece has its lines, with a little to spare where more
  // pieces follow; should the rest have more, the table grows as it must. (A Scintilla too old
  // for this message ignores it.)
  const std::uint64_t breaks = TTextLines::CountBreaks(first_piece) + 1;
  const std::uint64_t lines =
      breaks * expected_bytes / std::max<std::size_t>(first_piece.size(), 1);
  const std::uint64_t spare = expected_bytes > first_piece.size() ? lines / 32 : 0;
  Call(SCI_ALLOCATELINES, static_cast<std::uintptr_t>(std::max(lines + spare, breaks)));
}

void TScintillaText::AppendText(std::string_view piece) const {
  if (piece.empty()) return;
  Call(SCI_APPENDTEXT, piece.size(), reinterpret_cast<std::intptr_t>(piece.data()));
}

void TScintillaText::EndText() const {
  Call(SCI_EMPTYUNDOBUFFER);
  Call(SCI_SETUNDOCOLLECTION, 1);
}

void TScintillaText::SetText(std::string_view text) const {
  BeginText(text.size(), text);
  AppendText(text);
  EndText();
}

std::size_t TScintillaText::LineBreaks() const {
  // Scintilla counts the piece after the last break as a line, empty or not.
  return static_cast<std::size_t>(Call(SCI_GETLINECOUNT)) - 1;
}

std::string_view TScintillaText::TextInPlace() const {
  const auto length = static_cast<std::size_t>(Call(SCI_GETLENGTH));
  if (length == 0) return {};
  return {reinterpret_cast<const char*>(Call(SCI_GETCHARACTERPOINTER)), length};
}

}  // namespace vindrel
