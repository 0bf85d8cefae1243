#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/FileDialog.h"

namespace vindrel {

enum TOpenOption : unsigned {
  ofOverwritePrompt = 1u << 0,
  ofHideReadOnly = 1u << 1,
  ofEnableSizing = 1u << 2,
  ofPathMustExist = 1u << 3,
  ofFileMustExist = 1u << 4,
};

// One file type of a filter: "Skriptmall (*.skt)" and "*.skt".
struct TFilterPair {
  std::string description;
  std::string pattern;
  bool operator==(const TFilterPair&) const = default;
};

// The stored "description|pattern|description|pattern..." form cut into its pairs; a missing
// last pattern is empty.
std::vector<TFilterPair> ParseFilter(std::string_view filter);

// Everything one showing of a file dialog needs.
struct TFileDialogRequest {
  std::string name;  // the dialog component's name, e.g. "OpenDialog1"
  bool save = false;
  std::string title;
  std::vector<TFilterPair> filters;
  int filter_index = 0;     // 0-based, the pair to preselect
  std::string default_ext;  // as stored, e.g. "*.skv"
  std::string file_name;    // what the name field starts with
  unsigned options = 0;     // TOpenOption bits
};

// A confirmed choice: the full path and the file type selected.
struct TFileDialogAnswer {
  std::string file_name;
  int filter_index = 0;
};

// An open or save dialog: Title, Filter, DefaultExt, FileName and Options as the window
// definition sets them. Execute shows it modally; on a confirmed choice FileName becomes the
// full path and the selected file type is kept for the next use; on cancel nothing changes.
class TFileDialog : public IFileDialog {
 public:
  ~TFileDialog() override;

  bool Execute() override;
  std::string FileName() const override { return file_name_; }

  const std::string& Name() const { return name_; }
  void SetTitle(std::string title) { title_ = std::move(title); }
  const std::string& Title() const { return title_; }
  void SetFilter(std::string filter) { filter_ = std::move(filter); }
  const std::string& Filter() const { return filter_; }
  void SetDefaultExt(std::string ext) { default_ext_ = std::move(ext); }
  const std::string& DefaultExt() const { return default_ext_; }
  void SetFileName(std::string name) { file_name_ = std::move(name); }
  void SetOptions(unsigned options) { options_ = options; }
  unsigned Options() const { return options_; }
  int FilterIndex() const { return filter_index_; }
  bool IsSaveDialog() const { return save_; }

  // What the next Execute would ask for.
  TFileDialogRequest Request() const;

 protected:
  TFileDialog(std::string name, bool save);

 private:
  std::string name_;
  bool save_;
  std::string title_, filter_, default_ext_, file_name_;
  unsigned options_ = ofHideReadOnly | ofEnableSizing;
  int filter_index_ = 0;
};

class TOpenDialog : public TFileDialog {
 public:
  explicit TOpenDialog(std::string name) : TFileDialog(std::move(name), false) {}
};

class TSaveDialog : public TFileDialog {
 public:
  explicit TSaveDialog(std::string name) : TFileDialog(std::move(name), true) {}
};

}  // namespace vindrel
