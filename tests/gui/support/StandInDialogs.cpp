/*
 * Passes each dialog call either to a test's own object or to PlatformDialogs(), chosen by two
 * file-level pointers. The constructors of ScriptedDialogs and CapturedErrorBoxes set these
 * pointers and the destructors clear them. They are looked at on each call, so a test may create
 * its script before or after the window.
 */
#include "support/StandInDialogs.h"

namespace vindrel::test {

namespace {

// Neither pointer owns its object. Keep one instance of each class alive at a time: a newer one
// takes over, and either destructor sets null.
ScriptedDialogs* g_scripted = nullptr;
CapturedErrorBoxes* g_captured = nullptr;

class TStandInDialogs final : public ISystemDialogs {
 public:
  std::optional<TFileDialogAnswer> RunFileDialog(const TFileDialogRequest& request) override {
    if (g_scripted != nullptr) return g_scripted->Answer(request);
    return PlatformDialogs().RunFileDialog(request);
  }
  void ShowErrorBox(const TForm* owner, const std::string& caption,
                    const std::string& text) override {
    if (g_captured != nullptr) {
      g_captured->Take(caption, text);
    } else {
      PlatformDialogs().ShowErrorBox(owner, caption, text);
    }
  }
};

}  // namespace

ISystemDialogs& StandInDialogs() {
  static TStandInDialogs dialogs;
  return dialogs;
}

ScriptedDialogs::ScriptedDialogs() {
  g_scripted = this;
}

ScriptedDialogs::~ScriptedDialogs() {
  g_scripted = nullptr;
}

std::optional<TFileDialogAnswer> ScriptedDialogs::Answer(const TFileDialogRequest& request) {
  // Recorded before the queue is looked at, so an unexpected showing is listed too.
  requests_.push_back(request);
  std::optional<TFileDialogAnswer> answer;
  if (answers_.empty()) {
    ++unexpected_;
    return answer;
  }
  // A queued nullopt leaves the answer empty but is still popped below, so one Cancel() serves one
  // showing.
  if (answers_.front()) answer = TFileDialogAnswer{*answers_.front(), request.filter_index};
  answers_.pop_front();
  return answer;
}

CapturedErrorBoxes::CapturedErrorBoxes() {
  g_captured = this;
}

CapturedErrorBoxes::~CapturedErrorBoxes() {
  g_captured = nullptr;
}

std::vector<std::string> CapturedErrorBoxes::Texts() const {
  std::vector<std::string> texts;
  for (const auto& box : boxes_) texts.push_back(box.second);
  return texts;
}

}  // namespace vindrel::test
