#pragma once

#include <string>

namespace vindrel {

// What an operation needs of a file dialog: show it, and the name the user confirmed.
class IFileDialog {
 public:
  virtual ~IFileDialog() = default;
  // Shows the dialog modally; true when the user confirmed a name. On false nothing changes.
  virtual bool Execute() = 0;
  // The full path chosen at the last confirmed Execute.
  virtual std::string FileName() const = 0;
};

}  // namespace vindrel
