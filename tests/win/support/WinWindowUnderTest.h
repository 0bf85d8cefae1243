#pragma once

#include <windows.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gui/app/Unit1.h"
#include "gui/vcl/Application.h"
#include "gui/vcl/FileDialogs.h"

namespace vindrel::test {

// The application object and Form1, shown on the screen (Xvfb under wine), for one test.
class WindowUnderTest {
 public:
  WindowUnderTest();
  ~WindowUnderTest();
  TForm1& Form() { return *form_; }

 private:
  std::unique_ptr<TApplication> application_;
  TForm1* form_ = nullptr;
};

// Answers the file dialogs in place of the user, in the order queued: a path confirms, nullopt
// cancels. Records what each showing asked for; an Execute with nothing queued counts in
// Unexpected() and is cancelled.
class ScriptedDialogs {
 public:
  ScriptedDialogs();
  ~ScriptedDialogs();
  void Confirm(std::string path) { answers_.emplace_back(std::move(path)); }
  void Cancel() { answers_.emplace_back(std::nullopt); }
  const std::vector<TFileDialogRequest>& Requests() const { return requests_; }
  int Unexpected() const { return unexpected_; }

 private:
  std::deque<std::optional<std::string>> answers_;
  std::vector<TFileDialogRequest> requests_;
  int unexpected_ = 0;
};

// Takes the error boxes instead of showing them: caption and text as the box would show.
class CapturedErrorBoxes {
 public:
  CapturedErrorBoxes();
  ~CapturedErrorBoxes();
  const std::vector<std::pair<std::string, std::string>>& Boxes() const { return boxes_; }

 private:
  std::vector<std::pair<std::string, std::string>> boxes_;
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
