#pragma once

#include <string>
#include <vector>

#include "core/texts/TemplateLine.h"

namespace vindrel {

class IEditorLines;
class TListTable;

// The script of one data row: the template's lines, each with its placeholders replaced by that
// row's cells, appended to the script editor. AppendRow takes the template's LineCount anew,
// reads every line with LineAt and appends each expanded line before it expands the next; a
// column text that does not convert (EConvertError) or a negative column in an opened row
// (EListError) ends it there, with the lines before appended. A template line is taken apart
// once while its text stays the same, however many rows it is expanded for.
class TRowExpansion {
 public:
  TRowExpansion(const IEditorLines& script_template, IEditorLines& script)
      : script_template_(script_template), script_(script) {}

  void AppendRow(const TListTable& table, int row);

 private:
  const IEditorLines& script_template_;
  IEditorLines& script_;
  std::vector<TTemplateLine> lines_;  // one per template line index
  std::string script_line_;
};

}  // namespace vindrel
