#pragma once

#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/lists/ListLoader.h"
#include "core/texts/RowExpansion.h"
#include "core/texts/StreamedSave.h"
#include "core/texts/TextLines.h"

namespace vindrel {

// The window's four steps from a fresh start in one reading of the list: given to ReadListFile as
// the receiver of its rows, it reads the template once the list is counted ("Öppna skriptmall"),
// begins the save to output ("Spara skript"), and expands each data row as its line arrives
// ("Generera skript": row r of a fresh table holds line r's fields and nothing else), writing the
// script as it grows. Lines beyond those counted are read but not generated, as the window never
// generates the rows they fill; rows counted but no longer there are generated from empty rows.
//
// Failures come in the window's order: the list's are thrown by ReadListFile itself; the
// template's, the generation's and the save's are held until Finish, which throws the first of
// them in that order, or else completes the save. Without Finish nothing is saved.
class TBatchScript final : public IListRows {
 public:
  TBatchScript(std::string script_template, std::string output)
      : template_name_(std::move(script_template)), output_(std::move(output)) {}

  void Columns(int) override {}
  void Rows(int count) override;
  void Row(int row, std::span<const std::string_view> fields) override;

  // Call after ReadListFile has returned, with the list closed.
  void Finish();

 private:
  bool Generating() const { return expansion_ && !generation_failure_; }
  void Expand(std::span<const std::string_view> fields, bool opened);

  std::string template_name_;
  std::string output_;
  int rows_ = 0;     // the data rows the list counted
  int reached_ = 0;  // the data rows generated so far
  TTextLines template_lines_;
  std::optional<TStreamedSave> script_;
  std::optional<TRowExpansion> expansion_;
  std::exception_ptr template_failure_;
  std::exception_ptr generation_failure_;
};

}  // namespace vindrel
