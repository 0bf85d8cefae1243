// The Win32 side of TStringGrid: a virtual list view (LVS_OWNERDATA) in report mode. The fixed
// row is its header; it holds only the number of data rows and asks for each cell it shows
// (LVN_GETDISPINFO), so a million rows cost nothing until they are scrolled into view. Moving the
// selection costs the same at any row count: see SelectionInputProc.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>

#include "gui/vcl/StringGrid.h"
#include "gui/win/ControlImpl.h"

namespace vindrel {

namespace {

class GridImpl : public TControlImpl {
 public:
  using TControlImpl::TControlImpl;
  int col_width = 64;
  HIMAGELIST row_height_list = nullptr;  // owned by the list view

  // Shows what the table holds now: the columns with their labels, the number of rows.
  void Refresh(const TListTable& table) {
    const HWND view = Handle();
    SendMessageA(view, WM_SETREDRAW, FALSE, 0);
    while (SendMessageA(view, LVM_DELETECOLUMN, 0, 0)) {
    }
    const bool header = table.FixedRows() > 0;
    LONG_PTR style = GetWindowLongPtrA(view, GWL_STYLE);
    style = header ? style & ~LVS_NOCOLUMNHEADER : style | LVS_NOCOLUMNHEADER;
    SetWindowLongPtrA(view, GWL_STYLE, style);
    for (int col = 0; col < table.ColCount(); ++col) {
      std::string label(header ? table.GetCell(col, 0) : std::string_view());
      LVCOLUMNA column{};
      column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
      column.fmt = LVCFMT_LEFT;
      column.cx = col_width;
      column.pszText = label.data();
      SendMessageA(view, LVM_INSERTCOLUMNA, static_cast<WPARAM>(col),
                   reinterpret_cast<LPARAM>(&column));
    }
    const int rows = std::max(0, table.RowCount() - table.FixedRows());
    SendMessageA(view, LVM_SETITEMCOUNT, static_cast<WPARAM>(rows), 0);
    SendMessageA(view, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(view, nullptr, TRUE);
  }
};

GridImpl& ImplOf(const TStringGrid& grid) {
  return static_cast<GridImpl&>(grid.Impl());
}

void SetRowSelected(HWND view, int row, bool selected) {
  LVITEMA item{};
  item.stateMask = LVIS_SELECTED;
  item.state = selected ? LVIS_SELECTED : 0;
  SendMessageA(view, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// The selected row, found without a search through the rows: the focused row or the selection
// mark, whichever is selected (with one row selectable, the user's last choice is both); -1 if
// neither is.
int SelectedRow(HWND view) {
  const auto focused =
      static_cast<int>(SendMessageA(view, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
  const auto mark = static_cast<int>(SendMessageA(view, LVM_GETSELECTIONMARK, 0, 0));
  for (const int row : {focused, mark}) {
    if (row >= 0 && SendMessageA(view, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED)) {
      return row;
    }
  }
  return -1;
}

// The input with which the user picks a row: keys (arrows, pages, Home, End, Space, a typed
// letter) and mouse buttons. Keys with Ctrl are left alone: Ctrl+Space may deselect the row.
bool MayMoveSelection(UINT message) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_CHAR:
      return GetKeyState(VK_CONTROL) >= 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      return true;
    default:
      return false;
  }
}

// Before the list view moves the selection, the selected row is deselected here, as one row. A
// list view selects a row by first deselecting "all rows"; some implementations (wine's) do that
// row by row whenever anything is selected, a pass over every row for each key pressed. With
// nothing selected that step has nothing to do. A key that moves nothing leaves the row selected
// as before; a click beside the rows leaves none selected, as without this step.
LRESULT CALLBACK SelectionInputProc(HWND view, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                    DWORD_PTR) {
  if (!MayMoveSelection(message)) return DefSubclassProc(view, message, wparam, lparam);
  const int selected = SelectedRow(view);
  if (selected < 0) return DefSubclassProc(view, message, wparam, lparam);
  SetRowSelected(view, selected, false);
  const LRESULT result = DefSubclassProc(view, message, wparam, lparam);
  const bool key = message == WM_KEYDOWN || message == WM_CHAR;
  if (key && IsWindow(view) && SendMessageA(view, LVM_GETSELECTEDCOUNT, 0, 0) == 0) {
    SetRowSelected(view, selected, true);
  }
  return result;
}

}  // namespace

LRESULT GridNotification(NMHDR& header) {
  auto* grid = dynamic_cast<TStringGrid*>(ControlOf(header.hwndFrom));
  if (grid == nullptr) return 0;
  // A typed character finds no row: a string grid has no search by the first letters, and the
  // list view would otherwise take 0 for "row 0 found" and jump there.
  if (header.code == LVN_ODFINDITEMA || header.code == LVN_ODFINDITEMW) return -1;
  if (header.code != LVN_GETDISPINFOA && header.code != LVN_GETDISPINFOW) return 0;
  const TListTable& table = grid->Table();
  // Both forms have the item first; only the text's characters differ.
  LVITEMA& item = reinterpret_cast<NMLVDISPINFOA&>(header).item;
  if (!(item.mask & LVIF_TEXT) || item.pszText == nullptr || item.cchTextMax <= 0) return 0;
  const std::string_view cell = table.GetCell(item.iSubItem, item.iItem + table.FixedRows());
  if (header.code == LVN_GETDISPINFOA) {
    const std::size_t size = std::min(cell.size(), static_cast<std::size_t>(item.cchTextMax - 1));
    std::copy_n(cell.data(), size, item.pszText);
    item.pszText[size] = '\0';
  } else {
    auto* wide = reinterpret_cast<LVITEMW&>(item).pszText;
    const int got = MultiByteToWideChar(CP_ACP, 0, cell.data(), static_cast<int>(cell.size()), wide,
                                        item.cchTextMax - 1);
    wide[std::max(0, got)] = L'\0';
  }
  return 0;
}

TStringGrid::TStringGrid(TWinControl* parent, std::string name)
    : TControl(parent, std::move(name)) {
  const HWND view = CreateChildWindow(parent, WC_LISTVIEWA, "",
                                      LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL |
                                          LVS_SHOWSELALWAYS | LVS_NOSORTHEADER | WS_TABSTOP,
                                      WS_EX_CLIENTEDGE);
  SetWindowSubclass(view, SelectionInputProc, 1, 0);
  AttachImpl(std::make_unique<GridImpl>(view));
  shown_revision_ = table_.Revision();
  ImplOf(*this).Refresh(table_);
}

TStringGrid::~TStringGrid() = default;

void TStringGrid::SetDefaultRowHeight(int height) {
  // A list view's rows are as high as its small images: an empty image list of that height.
  GridImpl& impl = ImplOf(*this);
  const HIMAGELIST list = ImageList_Create(1, height, ILC_COLOR, 1, 1);
  const auto old = reinterpret_cast<HIMAGELIST>(
      SendMessageA(impl.Handle(), LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(list)));
  if (old != nullptr) ImageList_Destroy(old);
  impl.row_height_list = list;
}

void TStringGrid::SetDefaultColWidth(int width) {
  GridImpl& impl = ImplOf(*this);
  impl.col_width = width;
  for (int col = 0; col < table_.ColCount(); ++col) {
    SendMessageA(impl.Handle(), LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(col), width);
  }
}

void TStringGrid::SetOptions(unsigned options) {
  options_ = options;
  const HWND view = HandleOf(*this);
  DWORD extended = LVS_EX_DOUBLEBUFFER;
  if (options & (goVertLine | goHorzLine)) extended |= LVS_EX_GRIDLINES;
  if (options & goRowSelect) extended |= LVS_EX_FULLROWSELECT;
  SendMessageA(view, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, extended);
  const HWND header = reinterpret_cast<HWND>(SendMessageA(view, LVM_GETHEADER, 0, 0));
  if (header != nullptr) {
    LONG_PTR style = GetWindowLongPtrA(header, GWL_STYLE);
    style = options & goColSizing ? style & ~HDS_NOSIZING : style | HDS_NOSIZING;
    SetWindowLongPtrA(header, GWL_STYLE, style);
  }
}

void TStringGrid::ShowTable() {
  ImplOf(*this).Refresh(table_);
}

}  // namespace vindrel
