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
// row's cells, appended to the script editor. Each AppendRow takes the template's LineCount anew,
// reads every line with LineAt and appends each expanded line before it expands the next; a
// column text that does not convert (EConvertError) or a negative column in an opened row
// (EListError) ends it there, with the lines before appended. A template line is taken apart
// once while its text stays the same, however many rows it is expanded for.
//
// The row is a row of a list table, or one the caller holds: the fields of one list line read
// in place as the row a fresh table stores them in (TListTable::RowCell), never stored.
//
// A template that nobody changes while the rows go in (a copy kept for the run, never the script
// itself) may be called fixed: its lines are then read at the first AppendRow that reads them
// all, and taken as they were read for every row after it.
class TRowExpansion {
 public:
  enum class TTemplate { kReadEveryRow, kFixed };

  TRowExpansion(const IEditorLines& script_template, IEditorLines& script,
                TTemplate kind = TTemplate::kReadEveryRow)
      : script_template_(script_template), script_(script), fixed_(kind == TTemplate::kFixed) {}

  void AppendRow(const TListTable& table, int row);
  // fields: the fields of the row's list line; opened false for a row no line wrote.
  void AppendRow(std::span<const std::string_view> fields, bool opened);
  // The bytes AppendRow appends for the rows first .. last of table to a script that is empty or
  // ends in a break, with the template's lines as the last AppendRow read them (none before the
  // first); counted up to the first line whose expansion fails. Reads no template line and
  // copies no cell: for making room once before a long run of AppendRow. (A cell with a NUL
  // counts whole, though the script keeps only what comes before the NUL.) fails, where given,
  // tells whether such a line ended the count. Reads the table alone: several threads may count
  // parts of it at once.
  std::size_t BytesFor(const TListTable& table, int first, int last, bool* fails = nullptr) const;

 private:
  template <class CellAt>
  void Append(const CellAt& cell);

  const IEditorLines& script_template_;
  IEditorLines& script_;
  std::vector<TTemplateLine> lines_;  // one per template line index
  std::size_t count_ = 0;             // the template's LineCount at the last AppendRow
  const bool fixed_;
  bool read_ = false;  // a fixed template's lines are all in lines_
  std::string template_line_;
  std::string script_line_;
};

}  // namespace vindrel
