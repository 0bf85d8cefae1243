#pragma once

#include <span>
#include <string>
#include <string_view>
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
//
// AppendFixedRow is the same for a template that cannot change while the script is generated
// (one no user can edit meanwhile) and for a row held by the caller: the template's lines are
// read at its first call only, and the row's cells are read in place as TListTable::RowCell
// reads them, never stored in a table. One expansion uses one of the two.
class TRowExpansion {
 public:
  TRowExpansion(const IEditorLines& script_template, IEditorLines& script)
      : script_template_(script_template), script_(script) {}

  void AppendRow(const TListTable& table, int row);
  // The bytes AppendRow appends for the rows first .. last of table to a script that is empty or
  // ends in a break, with the template's lines as the last AppendRow read them (none before the
  // first); counted up to the first line whose expansion fails. Reads no template line and
  // copies no cell: for making room once before a long run of AppendRow. (A cell with a NUL
  // counts whole, though the script keeps only what comes before the NUL.)
  std::size_t BytesFor(const TListTable& table, int first, int last) const;
  // cells: the fields of the row's list line; opened false for a row no line wrote.
  void AppendFixedRow(std::span<const std::string_view> cells, bool opened);

 private:
  const IEditorLines& script_template_;
  IEditorLines& script_;
  std::vector<TTemplateLine> lines_;  // one per template line index
  std::size_t count_ = 0;             // the template's LineCount at the last AppendRow
  bool fixed_ = false;                // lines_ holds every line of a template that stays
  std::string script_line_;
};

}  // namespace vindrel
