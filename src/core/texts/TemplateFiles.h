#pragma once

#include <string>

#include "core/base/FileSystem.h"

namespace vindrel {

class IFileDialog;
class IEditorLines;

// Reads the template file name into editor, one AppendLine per line read. The editor is cleared
// only after the file has opened; there is no existence test before: a missing file fails at
// the opening (EInOutError "File not found") with the editor untouched.
void ReadTemplateFile(const std::string& name, IEditorLines& editor,
                      IFileSystem& fs = SystemFileSystem());

// "Öppna skriptmall": reads the chosen file into editor as ReadTemplateFile does. A cancelled
// dialog changes nothing.
void OpenTemplateFile(IFileDialog& dialog, IEditorLines& editor,
                      IFileSystem& fs = SystemFileSystem());

// "Spara skriptmall" / "Spara skript": writes the editor's lines to the chosen file, each followed
// by CR LF. A cancelled dialog writes nothing.
void SaveLinesFile(IFileDialog& dialog, const IEditorLines& editor,
                   IFileSystem& fs = SystemFileSystem());

}  // namespace vindrel
