/*
 * Stores list text compactly. A TPackedRow is one malloc block holding a header, an array of end
 * offsets and then the cells' text back to back, so a cell runs from the previous cell's end (0
 * for the first) to its own. TRowStore keeps rows near the start in a vector and the others in a
 * map, while cells from column kDenseCols on go to a separate map keyed by row and column. Writes
 * go through RowForWrite, which finds or makes the row's place.
 */
#include "core/lists/RowStore.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace vindrel {

namespace {

// Rows up to this many bytes are kept at their exact size; bigger ones grow by half again.
constexpr std::size_t kExactBlockLimit = 4096;

// End offsets and sizes are held in 32 bits, so a row's text may not exceed what they can address.
constexpr std::size_t kMaxText = std::numeric_limits<std::uint32_t>::max();

}  // namespace

TPackedRow::~TPackedRow() {
  std::free(block_);
}

TPackedRow& TPackedRow::operator=(TPackedRow&& other) noexcept {
  if (this != &other) {
    std::free(block_);
    block_ = std::exchange(other.block_, nullptr);
  }
  return *this;
}

void TPackedRow::Open() {
  if (block_ != nullptr) return;
  block_ = static_cast<char*>(std::malloc(sizeof(Header)));
  if (block_ == nullptr) throw std::bad_alloc();
  *header() = Header{0, 0, 0, 0};
}

std::uint32_t TPackedRow::CellCount() const {
  return block_ ? header()->cells : 0;
}

// Makes room without changing any cell. The block must be open already, and pointers taken from it
// before the call may dangle afterwards, since realloc can move it.
void TPackedRow::Reserve(std::uint32_t cells, std::size_t text_size) {
  const Header old = *header();
  if (cells <= old.cell_cap && text_size <= old.text_cap) return;
  if (text_size > kMaxText) throw std::length_error("list row too long");

  std::size_t cell_cap = std::max<std::size_t>(cells, old.cell_cap);
  std::size_t text_cap = std::max<std::size_t>(text_size, old.text_cap);
  const std::size_t old_bytes =
      sizeof(Header) + old.cell_cap * sizeof(std::uint32_t) + old.text_cap;
  if (old_bytes > kExactBlockLimit) {
    // Only the part that ran out gets spare room: a text capacity of 8000 asked for 8001 bytes
    // becomes 12000, which keeps repeated appends from copying the row each time.
    if (cells > old.cell_cap) cell_cap = std::max<std::size_t>(cell_cap, old.cell_cap * 3 / 2);
    if (text_size > old.text_cap) {
      text_cap = std::min(kMaxText, std::max<std::size_t>(text_cap, old.text_cap * 3 / 2));
    }
  }
  if (cell_cap > kMaxText / sizeof(std::uint32_t)) throw std::length_error("list row too wide");

  const std::size_t bytes = sizeof(Header) + cell_cap * sizeof(std::uint32_t) + text_cap;
  char* grown = static_cast<char*>(std::realloc(block_, bytes));
  // A failed realloc leaves the old block valid and still owned by block_, so the row is
  // unchanged.
  if (grown == nullptr) throw std::bad_alloc();
  block_ = grown;
  // The text starts right after the offsets, so a wider array shifts it. The ranges can overlap,
  // hence memmove, and the header takes the new capacities last.
  if (cell_cap != old.cell_cap) {
    char* old_text = block_ + sizeof(Header) + old.cell_cap * sizeof(std::uint32_t);
    char* new_text = block_ + sizeof(Header) + cell_cap * sizeof(std::uint32_t);
    std::memmove(new_text, old_text, old.text_size);
  }
  header()->cell_cap = static_cast<std::uint32_t>(cell_cap);
  header()->text_cap = static_cast<std::uint32_t>(text_cap);
}

void TPackedRow::Set(std::uint32_t col, std::string_view value) {
  Open();
  // The new text may be a view into this very row, which the steps below can move.
  const auto at = reinterpret_cast<std::uintptr_t>(value.data());
  if (!value.empty() && at >= reinterpret_cast<std::uintptr_t>(block_) &&
      at < reinterpret_cast<std::uintptr_t>(text() + header()->text_cap)) {
    const std::string copy(value);
    // The copy lies outside the block, so this second call goes on to the steps below.
    Set(col, copy);
    return;
  }

  const std::uint32_t cells = header()->cells;
  const std::size_t size = header()->text_size;
  if (col >= cells) {
    if (value.empty()) return;  // cells past the last one held already read empty
    Reserve(col + 1, size + value.size());
    Header* h = header();
    std::uint32_t* end = ends();
    // Skipped columns become empty cells by ending where the text ended: with "ab" in column 0,
    // setting column 3 to "x" gives the ends 2, 2, 2, 3.
    std::fill(end + cells, end + col, static_cast<std::uint32_t>(size));
    std::memcpy(text() + size, value.data(), value.size());
    h->text_size = static_cast<std::uint32_t>(size + value.size());
    end[col] = h->text_size;
    h->cells = col + 1;
    return;
  }

  const std::uint32_t start = col == 0 ? 0 : ends()[col - 1];
  const std::uint32_t old_end = ends()[col];
  const std::size_t old_len = old_end - start;
  if (value.size() != old_len) {
    const std::size_t new_size = size - old_len + value.size();
    Reserve(cells, new_size);
    char* bytes = text();
    // The tail moves before the new text is copied in, or it would be overwritten. With "ab",
    // "cd", "e" (ends 2, 4, 5), setting column 1 to "wxyz" moves "e" from 4 to 6 and gives the
    // ends 2, 6, 7.
    std::memmove(bytes + start + value.size(), bytes + old_end, size - old_end);
    std::uint32_t* end = ends();
    for (std::uint32_t k = col; k < cells; ++k) {
      end[k] = static_cast<std::uint32_t>(end[k] - old_len + value.size());
    }
    header()->text_size = static_cast<std::uint32_t>(new_size);
  }
  if (!value.empty()) std::memcpy(text() + start, value.data(), value.size());
}

void TPackedRow::Assign(std::span<const std::string_view> cells) {
  // Trailing empty cells read empty without being held.
  std::size_t count = cells.size();
  while (count > 0 && cells[count - 1].empty()) --count;
  // Sizes are added up first so that one exact allocation suffices: "ab", "", "c", "" keeps three
  // cells, three text bytes and the ends 2, 2, 3.
  std::size_t text_size = 0;
  for (std::size_t k = 0; k < count; ++k) text_size += cells[k].size();
  if (text_size > kMaxText) throw std::length_error("list row too long");
  if (count > kMaxText / sizeof(std::uint32_t)) throw std::length_error("list row too wide");

  // The new block is filled before the old one goes: a cell may be a view into this row.
  char* block =
      static_cast<char*>(std::malloc(sizeof(Header) + count * sizeof(std::uint32_t) + text_size));
  if (block == nullptr) throw std::bad_alloc();
  const auto cell_count = static_cast<std::uint32_t>(count);
  const auto size = static_cast<std::uint32_t>(text_size);
  *reinterpret_cast<Header*>(block) = Header{cell_count, cell_count, size, size};
  auto* end = reinterpret_cast<std::uint32_t*>(block + sizeof(Header));
  char* bytes = block + sizeof(Header) + count * sizeof(std::uint32_t);
  std::uint32_t at = 0;
  for (std::size_t k = 0; k < count; ++k) {
    if (!cells[k].empty()) std::memcpy(bytes + at, cells[k].data(), cells[k].size());
    at += static_cast<std::uint32_t>(cells[k].size());
    end[k] = at;
  }
  std::free(block_);
  block_ = block;
}

const TPackedRow* TRowStore::FindFar(int row) const {
  const auto it = far_rows_.find(row);
  return it != far_rows_.end() && it->second.IsOpened() ? &it->second : nullptr;
}

std::string_view TRowStore::GetFar(int col, int row) const {
  const auto it = far_cols_.find({row, col});
  return it == far_cols_.end() ? std::string_view() : std::string_view(it->second);
}

void TRowStore::Set(int col, int row, std::string_view text) {
  TPackedRow& cells = RowForWrite(row);
  if (col < 0) {
    // A negative column stores no text but still opens the row.
    cells.Open();
  } else if (col < kDenseCols) {
    cells.Set(static_cast<std::uint32_t>(col), text);
  } else {
    cells.Open();
    if (text.empty()) {
      // A missing far cell reads empty, so empty text needs no entry.
      far_cols_.erase({row, col});
    } else {
      far_cols_[{row, col}].assign(text);
    }
  }
}

void TRowStore::SetRowCells(int row, std::span<const std::string_view> cells) {
  TPackedRow& row_cells = RowForWrite(row);
  // Assign replaces the whole row, so it is used only if no held cell lies beyond the given ones;
  // otherwise the loop below writes cell by cell and keeps those.
  if (cells.size() <= static_cast<std::size_t>(kDenseCols) &&
      row_cells.CellCount() <= cells.size()) {
    row_cells.Assign(cells);
    return;
  }
  for (std::size_t k = 0; k < cells.size(); ++k) Set(static_cast<int>(k), row, cells[k]);
}

bool TRowStore::TakeRowCells(int row, TPackedRow&& packed, std::size_t given) {
  if (given > static_cast<std::size_t>(kDenseCols)) return false;
  // Moving the packed row in would drop held cells past the given width.
  if (const TPackedRow* held = Find(row); held != nullptr && held->CellCount() > given) {
    return false;
  }
  RowForWrite(row) = std::move(packed);
  return true;
}

TPackedRow& TRowStore::RowForWrite(int row) {
  if (row >= 0) {
    const std::size_t index = static_cast<std::size_t>(row);
    const std::size_t size = near_rows_.size();
    if (index < size) return near_rows_[index];
    if (index < size + kDenseRowGap) {
      near_rows_.resize(index + 1);
      // Far rows that the vector now covers move into it.
      for (auto it = far_rows_.begin(); it != far_rows_.end();) {
        // After this scan no far row has an index inside the vector, so a row is never held in
        // both places. Negative rows stay in the map.
        if (it->first >= 0 && static_cast<std::size_t>(it->first) <= index) {
          near_rows_[static_cast<std::size_t>(it->first)] = std::move(it->second);
          it = far_rows_.erase(it);
        } else {
          ++it;
        }
      }
      return near_rows_[index];
    }
  }
  return far_rows_[row];
}

}  // namespace vindrel
