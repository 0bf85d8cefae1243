#include "core/texts/TemplateFiles.h"

#include <cstddef>
#include <string>

#include "core/base/FileDialog.h"
#include "core/base/LineFile.h"
#include "core/texts/EditorLines.h"

namespace vindrel {

namespace {

// A script of a million lines goes out in few, large writes.
constexpr std::size_t kSaveBlock = std::size_t{1} << 20;

}  // namespace

void ReadTemplateFile(const std::string& name, IEditorLines& editor, IFileSystem& fs) {
  TLineFile file(&fs);
  // No existence test first: a missing file fails right here, before the editor is touched.
  file.OpenForReading(name);
  editor.ClearLines();
  std::string line;
  while (!file.AtEnd()) {
    file.ReadNextLine(line);
    editor.AppendLine(line);
  }
  file.FlushAndClose();
}

void OpenTemplateFile(IFileDialog& dialog, IEditorLines& editor, IFileSystem& fs) {
  if (dialog.Execute()) ReadTemplateFile(dialog.FileName(), editor, fs);
}

void SaveLinesFile(IFileDialog& dialog, const IEditorLines& editor, IFileSystem& fs) {
  if (!dialog.Execute()) return;
  TLineFile file(&fs, kSaveBlock);
  file.CreateForWriting(dialog.FileName());
  // A generated script's lines go as the editor holds them, not copied out one by one.
  editor.ForEachCrLfPiece([&file](std::string_view piece) { file.WriteLines(piece); });
  file.FlushAndClose();
}

}  // namespace vindrel
