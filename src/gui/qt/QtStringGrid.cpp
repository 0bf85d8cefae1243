// The Qt side of TStringGrid: a QTableView over a ListTableModel, which shows the list as
// TextEncoding.h's rule says (the whole list as UTF-8 or as Windows-1252).
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include "gui/qt/ControlImpl.h"
#include "gui/qt/ListTableModel.h"
#include "gui/vcl/StringGrid.h"

namespace vindrel {

namespace {

// A TStringGrid's impl is one of these from its constructor on, so ImplOf can cast to it and hand
// out the view and model with their own types.
class GridImpl : public TControlImpl {
 public:
  GridImpl(QTableView* view, ListTableModel* model)
      : TControlImpl(view), view(view), model(model) {}
  QTableView* view;
  ListTableModel* model;  // owned by the view

  // Shows what the table holds now: counts, the header row, the current row.
  void Refresh() {
    // Read before the model refreshes, as the view's current index may not outlast that. A view
    // with no current cell counts as being on row 0.
    const int current = view->currentIndex().isValid() ? view->currentIndex().row() : 0;
    model->Refresh();
    view->horizontalHeader()->setVisible(model->HeaderShown());
    if (model->rowCount() > 0 && model->columnCount() > 0) {
      // A table that has shrunk pulls the row back to its last one: current row 7 with 3 rows left
      // gives min(7, 2) = 2. The column always goes back to 0, and a table without rows or columns
      // gets no current cell.
      view->setCurrentIndex(model->index(std::min(current, model->rowCount() - 1), 0));
    }
  }
};

GridImpl& ImplOf(const TStringGrid& grid) {
  return static_cast<GridImpl&>(grid.Impl());
}

}  // namespace

TStringGrid::TStringGrid(TWinControl* parent, std::string name)
    : TControl(parent, std::move(name)) {
  auto* view = new QTableView(ParentWidget(parent));
  view->setObjectName(QString::fromStdString(Name()));
  auto* model = new ListTableModel(table_, view);
  view->setModel(model);
  view->verticalHeader()->hide();  // no fixed columns
  view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // The style's own minimum would otherwise hold up small sizes given to SetDefaultRowHeight and
  // SetDefaultColWidth.
  view->verticalHeader()->setMinimumSectionSize(1);
  view->horizontalHeader()->setMinimumSectionSize(1);
  view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  view->horizontalHeader()->setHighlightSections(false);
  view->horizontalHeader()->setSectionsClickable(false);
  view->setWordWrap(false);
  // Text wider than its cell is cut at the edge, with no dots to mark it.
  view->setTextElideMode(Qt::ElideNone);
  view->setCornerButtonEnabled(false);
  // Tab moves on to the next control instead of from cell to cell.
  view->setTabKeyNavigation(false);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  AttachImpl(std::make_unique<GridImpl>(view, model));
  shown_revision_ = table_.Revision();
  // Has to follow AttachImpl, because ImplOf goes through the attached impl. The revision noted
  // just before is the one this first fill shows.
  ImplOf(*this).Refresh();
}

TStringGrid::~TStringGrid() = default;

void TStringGrid::SetDefaultRowHeight(int height) {
  QTableView* view = ImplOf(*this).view;
  view->verticalHeader()->setDefaultSectionSize(height);
  // The header row is a separate widget that does not follow the section size, so it is given the
  // rows' height here.
  view->horizontalHeader()->setFixedHeight(height);
}

void TStringGrid::SetDefaultColWidth(int width) {
  ImplOf(*this).view->horizontalHeader()->setDefaultSectionSize(width);
}

void TStringGrid::SetOptions(unsigned options) {
  options_ = options;
  QTableView* view = ImplOf(*this).view;
  // Qt has one switch for both directions, so either option alone draws the vertical and the
  // horizontal lines.
  view->setShowGrid(options & (goVertLine | goHorzLine));
  view->setSelectionBehavior(options & goRowSelect ? QAbstractItemView::SelectRows
                                                   : QAbstractItemView::SelectItems);
  view->setSelectionMode(options & goRangeSelect ? QAbstractItemView::ContiguousSelection
                                                 : QAbstractItemView::SingleSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);  // cells are never edited here
  // Fixed only stops the user from dragging column borders; SetDefaultColWidth still works.
  view->horizontalHeader()->setSectionResizeMode(options & goColSizing ? QHeaderView::Interactive
                                                                       : QHeaderView::Fixed);
  // Without tracking the cells scroll only once the thumb is released.
  view->verticalScrollBar()->setTracking(options & goThumbTracking);
  view->horizontalScrollBar()->setTracking(options & goThumbTracking);
}

void TStringGrid::ShowTable() {
  ImplOf(*this).Refresh();
}

}  // namespace vindrel
