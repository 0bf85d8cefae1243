#pragma once

#include <QObject>

#include "gui/qt/EditorOffsets.h"

namespace vindrel {

class PlainEditor;

// What an editor tells an assistive technology: each insertion and removal once, with its
// character offset and length, however it came (typing, a new text, cut, paste, undo), and the
// caret's new offset after each move. Nothing is counted while none is active. An insertion is
// announced once it has happened (Scintilla tells of it before), at the next change or at the
// next update of the view, whichever comes first. A change of up to 5000 characters carries its
// text; a larger one is told by place and length alone (TextChangeSignal.h), in the form screen
// readers take a large change in.
// Needs SC_MOD_BEFOREINSERT and SC_MOD_BEFOREDELETE in the editor's event mask. Owned by the
// editor.
class EditorAnnouncer : public QObject {
 public:
  explicit EditorAnnouncer(PlainEditor& editor);

 private:
  void Modified(long position, int type, long length);
  void Updated();
  void AnnounceInsertion();

  struct Change {
    long position = 0;
    long length = -1;  // none
    long offset = 0;
  };
  PlainEditor& editor_;
  EditorOffsets offsets_;
  Change pending_;
  long caret_ = -1;  // the offset last announced
};

}  // namespace vindrel
