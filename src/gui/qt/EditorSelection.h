#pragma once

#include <QByteArray>
#include <QMimeData>
#include <QPointer>

namespace vindrel {

class PlainEditor;

// The selection of a plain editor without copies of it. QScintilla hands the selected text to
// the X primary selection at every change of the selection, whole and at once: after select
// all in a 300 MB script, two seconds and half a gigabyte, and again at every Shift+arrow. Here
// the selection is set through Scintilla's per-range messages, which leave the primary
// selection alone, and the primary selection is claimed with a text that is read from the
// editor only when another program asks for it.

// Selects from anchor to caret (byte positions) as one plain run, and offers it as the primary
// selection (where the system has one). False when the editor holds a rectangular or a
// multiple selection, which only Scintilla itself changes.
bool SelectQuietly(PlainEditor& editor, long anchor, long caret);

// Carries out a Scintilla command that extends the selection (Shift with a movement key) or
// selects all, quietly as above. False for any other command, or where SelectQuietly refuses:
// Scintilla carries it out.
bool RunSelectionCommandQuietly(PlainEditor& editor, int command);

// The editor's selection as it stands when another program asks for it (UTF-8 text).
class SelectionOnRequest : public QMimeData {
 public:
  explicit SelectionOnRequest(PlainEditor* editor) : editor_(editor) {}
  QStringList formats() const override;
  bool hasFormat(const QString& mime_type) const override;

 protected:
  QVariant retrieveData(const QString& mime_type, QMetaType type) const override;

 private:
  QPointer<PlainEditor> editor_;
};

// A text copied to the clipboard, held as the editor's UTF-8 bytes and turned into anything
// else only when asked: QScintilla would hold it converted to UTF-16 as well, twice its size.
class CopiedText : public QMimeData {
 public:
  explicit CopiedText(QByteArray utf8) : utf8_(std::move(utf8)) {}
  QStringList formats() const override;
  bool hasFormat(const QString& mime_type) const override;

 protected:
  QVariant retrieveData(const QString& mime_type, QMetaType type) const override;

 private:
  QByteArray utf8_;
};

}  // namespace vindrel
