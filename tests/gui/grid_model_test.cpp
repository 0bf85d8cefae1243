// The grid's model over the list table, checked by Qt's own model tester as the table grows,
// shrinks and loses its fixed row; and how cells and header read.
#include <QAbstractItemModelTester>
#include <QTest>

#include "core/lists/ListTable.h"
#include "gui/qt/ListTableModel.h"

using namespace vindrel;

namespace {

QString Cell(const ListTableModel& model, int row, int col) {
  return model.index(row, col).data().toString();
}

}  // namespace

class GridModelTest : public QObject {
  Q_OBJECT

 private slots:
  void keepsTheModelRulesThroughEveryChange() {
    TListTable table;
    ListTableModel model(table);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

    for (int c = 0; c < 3; ++c) table.SetCell(c, 0, std::string("0").append(std::to_string(c)));
    table.SetColCount(3);
    table.SetRowCount(4);
    for (int r = 1; r < 4; ++r) {
      for (int c = 0; c < 3; ++c) table.SetCell(c, r, std::to_string(r * 10 + c));
    }
    model.Refresh();
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("02"));
    QCOMPARE(Cell(model, 0, 0), QStringLiteral("10"));
    QCOMPARE(Cell(model, 2, 2), QStringLiteral("32"));

    table.SetColCount(1);  // a narrower list: the wider cells stay stored, not shown
    table.SetRowCount(2);
    model.Refresh();
    QCOMPARE(model.columnCount(), 1);
    QCOMPARE(model.rowCount(), 1);

    table.SetRowCount(1);  // an empty list: no fixed row from now on
    model.Refresh();
    QVERIFY(!model.HeaderShown());
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(Cell(model, 0, 0), QStringLiteral("00"));  // row 0 as an ordinary row
    QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::DisplayRole).isValid());

    table.SetRowCount(3);
    model.Refresh();
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(Cell(model, 2, 0), QStringLiteral("20"));
  }

  // The model keeps the counts of its last refresh, so the view never sees a half-changed table.
  void countsHoldUntilRefresh() {
    TListTable table;
    ListTableModel model(table);
    table.SetColCount(5);
    table.SetRowCount(100);
    QCOMPARE(model.columnCount(), 1);
    QCOMPARE(model.rowCount(), 1);
    model.Refresh();
    QCOMPARE(model.columnCount(), 5);
    QCOMPARE(model.rowCount(), 99);
  }

  void cellsCannotBeEdited() {
    TListTable table;
    ListTableModel model(table);
    const Qt::ItemFlags flags = model.flags(model.index(0, 0));
    QVERIFY(flags & Qt::ItemIsSelectable);
    QVERIFY(!(flags & Qt::ItemIsEditable));
    QVERIFY(!model.setData(model.index(0, 0), QStringLiteral("x")));
  }

  // The list shows as one text: UTF-8 while every cell of it is valid UTF-8, Windows-1252 once
  // one is not, header row included, and again UTF-8 when a later list is all UTF-8.
  void listShowsInOneEncoding() {
    TListTable table;
    table.SetCell(0, 0, "\xc3\xa5");                  // UTF-8
    table.SetCell(0, 1, "\xc3\xa5\xc3\xa4\xc3\xb6");  // UTF-8
    table.SetColCount(2);
    ListTableModel model(table);
    QCOMPARE(Cell(model, 0, 0), QString::fromUtf8("åäö"));
    QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
             QString::fromUtf8("å"));

    table.SetCell(1, 1, "\xe5\xe4\xf6 \x80");  // Windows-1252
    model.Refresh();
    QCOMPARE(Cell(model, 0, 0), QString::fromUtf8("Ã¥Ã¤Ã¶"));
    QCOMPARE(Cell(model, 0, 1), QString::fromUtf8("åäö €"));
    QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
             QString::fromUtf8("Ã¥"));
    QCOMPARE(table.GetCell(1, 1), std::string_view("\xe5\xe4\xf6 \x80"));  // never written back

    table.SetColCount(1);  // the Windows-1252 cell is no longer shown
    model.Refresh();
    QCOMPARE(Cell(model, 0, 0), QString::fromUtf8("åäö"));
  }
};

QTEST_MAIN(GridModelTest)
#include "grid_model_test.moc"
