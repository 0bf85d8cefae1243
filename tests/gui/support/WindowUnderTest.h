#pragma once

#include <QTableView>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gui/app/Unit1.h"
#include "gui/qt/GaugeWidget.h"
#include "gui/qt/PlainEditor.h"
#include "gui/vcl/Application.h"
#include "gui/vcl/FileDialogs.h"

namespace vindrel::test {

// The application object and Form1, shown on the offscreen screen, for one test. Needs the
// QApplication of the test program.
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
// cancels. Records what each showing asked for. An Execute with nothing queued fails the test
// by answering cancel and noting it in Unexpected().
class ScriptedDialogs {
 public:
  ScriptedDialogs();
  ~ScriptedDialogs();
  void Confirm(std::string path) { answers_.emplace_back(std::move(path)); }
  void Cancel() { answers_.emplace_back(std::nullopt); }
  const std::vector<TFileDialogRequest>& Requests() const { return requests_; }
  int Unexpected() const { return unexpected_; }
  bool AllUsed() const { return answers_.empty(); }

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
  std::vector<std::string> Texts() const;

 private:
  std::vector<std::pair<std::string, std::string>> boxes_;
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
