#pragma once

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gui/vcl/FileDialogs.h"
#include "gui/vcl/SystemDialogs.h"

namespace vindrel::test {

// The system dialogs of a window under test: the file dialogs are answered by the
// ScriptedDialogs and the error boxes taken by the CapturedErrorBoxes that exist at the time,
// and shown by the system's own where there is none.
ISystemDialogs& StandInDialogs();

// Answers the file dialogs in place of the user, in the order queued: a path confirms (with the
// file type asked for), nullopt cancels. Records what each showing asked for. An Execute with
// nothing queued fails the test by answering cancel and noting it in Unexpected().
class ScriptedDialogs {
 public:
  ScriptedDialogs();
  ~ScriptedDialogs();
  ScriptedDialogs(const ScriptedDialogs&) = delete;
  ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;
  void Confirm(std::string path) { answers_.emplace_back(std::move(path)); }
  void Cancel() { answers_.emplace_back(std::nullopt); }
  const std::vector<TFileDialogRequest>& Requests() const { return requests_; }
  int Unexpected() const { return unexpected_; }
  bool AllUsed() const { return answers_.empty(); }

  std::optional<TFileDialogAnswer> Answer(const TFileDialogRequest& request);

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
  CapturedErrorBoxes(const CapturedErrorBoxes&) = delete;
  CapturedErrorBoxes& operator=(const CapturedErrorBoxes&) = delete;
  const std::vector<std::pair<std::string, std::string>>& Boxes() const { return boxes_; }
  std::vector<std::string> Texts() const;

  void Take(const std::string& caption, const std::string& text) {
    boxes_.emplace_back(caption, text);
  }

 private:
  std::vector<std::pair<std::string, std::string>> boxes_;
};

}  // namespace vindrel::test
