#pragma once

namespace vindrel {

class IFileDialog;
class IEditorLines;

// "Öppna skriptmall": reads the chosen file into editor, one AppendLine per line read. The editor
// is cleared only after the file has opened. A cancelled dialog changes nothing.
void OpenTemplateFile(IFileDialog& dialog, IEditorLines& editor);

// "Spara skriptmall" / "Spara skript": writes the editor's lines to the chosen file, each followed
// by CR LF. A cancelled dialog writes nothing.
void SaveLinesFile(IFileDialog& dialog, const IEditorLines& editor);

}  // namespace vindrel
