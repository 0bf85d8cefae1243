#pragma once

#include <QTableView>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/app/Unit1.h"
#include "gui/qt/GaugeWidget.h"
#include "gui/qt/PlainEditor.h"
#include "gui/vcl/Application.h"
#include "gui/vcl/FileDialogs.h"
#include "support/StandInDialogs.h"

namespace vindrel::test {

// The application object and Form1, shown on the offscreen screen, for one test, with the
// stand-in dialogs (ScriptedDialogs, CapturedErrorBoxes). Needs the QApplication of the test
// program.
class WindowUnderTest {
 public:
  WindowUnderTest();
  ~WindowUnderTest();
  TForm1& Form() { return *form_; }

 private:
  std::unique_ptr<TApplication> application_;
  TForm1* form_ = nullptr;
};

// The widgets behind the controls.
QTableView* GridView(TStringGrid& grid);
PlainEditor* Editor(TMemo& memo);
GaugeWidget* GaugeView(TGauge& gauge);

// The bytes the editor widget shows (the text handed to it), not the adapter's copy.
std::string ShownBytes(TMemo& memo);

// What the grid shows: the header row (empty when no header is shown) and the cells by row.
struct ShownGrid {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
};
ShownGrid Shown(TStringGrid& grid);

}  // namespace vindrel::test
