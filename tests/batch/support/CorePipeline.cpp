/*
 * Runs the core's load, open, generate and save steps in one go, with a fake dialog supplying each
 * file name, and returns the saved file's content.
 */
#include "support/CorePipeline.h"

#include "core/lists/GaugeModel.h"
#include "core/lists/ListLoader.h"
#include "core/lists/ListTable.h"
#include "core/texts/ScriptGenerator.h"
#include "core/texts/TemplateFiles.h"
#include "core/texts/TextLines.h"
#include "support/FakeFileDialog.h"
#include "support/TempDir.h"

namespace vindrel::test {

std::string CoreScriptBytes(const std::string& list_path, const std::string& template_path) {
  TListTable table;
  TGaugeModel list_gauge;
  FakeFileDialog list_dialog(true, list_path);
  LoadListFile(list_dialog, table, list_gauge);

  TTextLines script_template;
  FakeFileDialog template_dialog(true, template_path);
  OpenTemplateFile(template_dialog, script_template);

  TTextLines script;
  TGaugeModel script_gauge;
  // Needs both loads done first, since it reads the filled table and template.
  GenerateScript(script_template, script, table, script_gauge);

  TempDir folder;
  FakeFileDialog save_dialog(true, folder.File("skript.bat"));
  SaveLinesFile(save_dialog, script);
  // Read back from disk, not taken from script, so the result includes whatever saving does to the
  // bytes.
  return ReadFileBytes(save_dialog.FileName());
}

}  // namespace vindrel::test
