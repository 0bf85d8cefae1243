#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/app/Unit1.h"
#include "gui/vcl/Application.h"
#include "gui/vcl/FileDialogs.h"
#include "support/StandInDialogs.h"

namespace vindrel::test {

// The application object and Form1, shown on the screen (Xvfb under wine), for one test, with
// the stand-in dialogs (ScriptedDialogs, CapturedErrorBoxes).
class WindowUnderTest {
 public:
  WindowUnderTest();
  ~WindowUnderTest();
  TForm1& Form() { return *form_; }

 private:
  std::unique_ptr<TApplication> application_;
  TForm1* form_ = nullptr;
};

// What the native controls show.
std::string WindowText(HWND window);
HWND Handle(const TControl& control);
std::string ClassOf(HWND window);
int GridRows(TStringGrid& grid);
int GridColumns(TStringGrid& grid);
std::string GridHeader(TStringGrid& grid, int col);
std::string GridCell(TStringGrid& grid, int row, int col);  // row 0: the first data row
// Lets the window handle what is waiting for it (paints).
void PumpMessages();

}  // namespace vindrel::test
