#pragma once

#include <deque>
#include <initializer_list>
#include <string>
#include <utility>

#include "core/base/FileDialog.h"

namespace vindrel::test {

// A file dialog that answers without a user: Execute confirms or cancels as told, and FileName
// gives the name it was given. Answers queued with QueueAnswers are used first, one per Execute;
// once they run out, every Execute gives the standing answer. Counts its Execute calls.
class FakeFileDialog : public IFileDialog {
 public:
  FakeFileDialog(bool confirm, std::string name) : confirm_(confirm), name_(std::move(name)) {}

  bool Execute() override {
    ++execute_calls_;
    if (answers_.empty()) return confirm_;
    const bool answer = answers_.front();
    answers_.pop_front();
    return answer;
  }
  std::string FileName() const override { return name_; }

  void SetConfirm(bool confirm) { confirm_ = confirm; }
  void SetFileName(std::string name) { name_ = std::move(name); }
  void QueueAnswers(std::initializer_list<bool> answers) {
    answers_.insert(answers_.end(), answers.begin(), answers.end());
  }
  int ExecuteCalls() const { return execute_calls_; }

 private:
  bool confirm_;
  std::string name_;
  std::deque<bool> answers_;
  int execute_calls_ = 0;
};

}  // namespace vindrel::test
