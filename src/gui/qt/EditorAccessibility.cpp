#include "gui/qt/EditorAccessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>

#include "gui/qt/PlainEditor.h"

namespace vindrel {

namespace {

// Asked first for the editor's own class (PlainEditor has no meta-object of its own, so its
// class name is QScintilla's); QScintilla's factory answers only for the base class.
QAccessibleInterface* QuietEditorAccessible(const QString& class_name, QObject* object) {
  if (QAccessible::isActive() || class_name != QLatin1String("QsciScintilla")) return nullptr;
  auto* editor = dynamic_cast<PlainEditor*>(object);
  return editor ? new QAccessibleWidget(editor, QAccessible::EditableText) : nullptr;
}

// When an assistive technology starts, the editors' quiet accessibles are dropped, so the next
// query creates QScintilla's.
class ActivationObserver : public QAccessible::ActivationObserver {
 public:
  void accessibilityActiveChanged(bool active) override {
    if (!active) return;
    for (QWidget* widget : QApplication::allWidgets()) {
      if (dynamic_cast<PlainEditor*>(widget) == nullptr) continue;
      if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
      }
    }
  }
};

}  // namespace

void InstallEditorAccessibility() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(QuietEditorAccessible);
  static ActivationObserver observer;
  QAccessible::installActivationObserver(&observer);
}

}  // namespace vindrel
