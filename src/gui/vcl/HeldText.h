#pragma once

#include <string>

#include "core/texts/TextLines.h"

namespace vindrel {

// The lines of an editor widget while an operation works on them: a copy of the widget's text,
// read from it once at the first use; a changed copy goes back to the widget in one piece at
// Release. A backend derives from it and supplies the two hooks that read and write the widget's
// bytes, and calls WidgetChanged when the widget's text changes.
class THeldText {
 public:
  virtual ~THeldText() = default;

  // The text to read, taken from the widget at the first read.
  TTextLines& Held();
  // The text to change; the change reaches the widget at the next Release.
  TTextLines& ForChange();
  // The same for a change that replaces the whole text: the widget's text is not read for it.
  TTextLines& ForReplacement();
  // Hands a changed text to the widget and lets the copy go.
  void Release();

  // The widget's text changed: the copy is stale, unless the change is our own writing.
  void WidgetChanged();
  // A change is waiting for the next Release.
  bool ChangePending() const { return pending_; }

 protected:
  virtual std::string ReadWidgetBytes() const = 0;
  virtual void WriteWidgetBytes(const std::string& bytes) = 0;
  // Called when a change starts to wait for Release; a backend may arrange a Release then.
  virtual void ChangeStartsPending() {}

 private:
  TTextLines lines_;
  bool held_ = false;
  bool pending_ = false;
  bool writing_ = false;
};

}  // namespace vindrel
