/*
 * Cuts filter strings into pairs and runs file dialogs. Execute takes a snapshot of the settings
 * with Request, shows it through the application's dialogs or the platform's, and stores the
 * answer for the next use.
 */
#include "gui/vcl/FileDialogs.h"

#include "gui/vcl/Application.h"
#include "gui/vcl/SystemDialogs.h"

namespace vindrel {

std::vector<TFilterPair> ParseFilter(std::string_view filter) {
  std::vector<TFilterPair> pairs;
  // Without this, an empty filter would yield one pair of empty strings.
  if (filter.empty()) return pairs;
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = filter.find('|', start);
    // With no bar left, the count runs past the end and substr clips it.
    parts.emplace_back(filter.substr(start, bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  // "A|*.a|B" gives three parts, hence the pairs (A, *.a) and (B, empty).
  for (std::size_t i = 0; i < parts.size(); i += 2) {
    pairs.push_back({parts[i], i + 1 < parts.size() ? parts[i + 1] : std::string()});
  }
  return pairs;
}

TFileDialog::TFileDialog(std::string name, bool save) : name_(std::move(name)), save_(save) {}

TFileDialog::~TFileDialog() = default;

TFileDialogRequest TFileDialog::Request() const {
  TFileDialogRequest request;
  request.name = name_;
  request.save = save_;
  request.title = title_;
  request.filters = ParseFilter(filter_);
  request.filter_index = filter_index_;
  request.default_ext = default_ext_;
  request.file_name = file_name_;
  request.options = options_;
  return request;
}

bool TFileDialog::Execute() {
  const TFileDialogRequest request = Request();
  ISystemDialogs& dialogs = Application != nullptr ? Application->Dialogs() : PlatformDialogs();
  const std::optional<TFileDialogAnswer> answer = dialogs.RunFileDialog(request);
  // An empty file name counts as a cancel, leaving the stored name and index untouched.
  if (!answer || answer->file_name.empty()) return false;
  file_name_ = answer->file_name;
  filter_index_ = answer->filter_index;
  return true;
}

}  // namespace vindrel
