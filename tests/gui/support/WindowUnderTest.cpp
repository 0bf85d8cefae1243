/*
 * Starts the application with its main window for a test and reads back what the widgets show. The
 * constructor creates the TApplication first, lets CreateForm fill form_, then shows the form and
 * waits until it is exposed. The free functions go from a control through WidgetOf to its widget.
 */
#include "support/WindowUnderTest.h"

#include <QHeaderView>
#include <QTest>

#include "gui/qt/ControlImpl.h"

namespace vindrel::test {

namespace {
// At namespace scope, so that they outlive each TApplication they are passed to.
int argc = 1;
char arg0[] = "vindrel-test";
char* argv[] = {arg0, nullptr};
}  // namespace

WindowUnderTest::WindowUnderTest()
    : application_(std::make_unique<TApplication>(argc, argv, StandInDialogs())) {
  application_->SetTitle("Vindrel");
  application_->CreateForm(form_);
  form_->Show();
  QWidget* window = WidgetOf(*form_);
  // A window that is not exposed in time only gives a warning; the test goes on.
  if (!QTest::qWaitForWindowExposed(window)) qWarning("the window was not exposed");
}

WindowUnderTest::~WindowUnderTest() = default;

QTableView* GridView(TStringGrid& grid) {
  return qobject_cast<QTableView*>(WidgetOf(grid));
}

PlainEditor* Editor(TMemo& memo) {
  return static_cast<PlainEditor*>(WidgetOf(memo));
}

GaugeWidget* GaugeView(TGauge& gauge) {
  return static_cast<GaugeWidget*>(WidgetOf(gauge));
}

std::string ShownBytes(TMemo& memo) {
  return Editor(memo)->Bytes();
}

ShownGrid Shown(TStringGrid& grid) {
  ShownGrid shown;
  QTableView* view = GridView(grid);
  QAbstractItemModel* model = view->model();
  // A hidden header leaves the list empty, while a shown header with one blank cell gives {""}.
  if (!view->horizontalHeader()->isHidden()) {
    for (int c = 0; c < model->columnCount(); ++c) {
      shown.header.push_back(model->headerData(c, Qt::Horizontal).toString().toStdString());
    }
  }
  for (int r = 0; r < model->rowCount(); ++r) {
    std::vector<std::string> row;
    for (int c = 0; c < model->columnCount(); ++c) {
      row.push_back(model->index(r, c).data().toString().toStdString());
    }
    shown.rows.push_back(std::move(row));
  }
  return shown;
}

}  // namespace vindrel::test
