/*
 * Builds the texts that failures are told with. The message is fixed when an exception is
 * constructed; FailureMessage later picks the text for whatever was caught, and ErrorBoxText adds
 * the closing period.
 */
#include "core/base/Errors.h"

#include <new>

namespace vindrel {

std::string EInOutError::MessageFor(int code) {
  switch (code) {
    case io::kFileNotFound:
      return "File not found";
    case io::kPathNotFound:
      return "Invalid filename";
    case io::kTooManyOpenFiles:
      return "Too many open files";
    case io::kAccessDenied:
      return "File access denied";
    case io::kReadBeyondEnd:
      return "Read beyond end of file";
    case io::kDiskFull:
      return "Disk full";
    case io::kInvalidNumericInput:
      return "Invalid numeric input";
    // Codes without a text of their own end here, kSharingViolation and kSystemDiskFull among
    // them: 112 gives "I/O error 112", while 101 gives "Disk full".
    default:
      return "I/O error " + std::to_string(code);
  }
}

std::string EInOutError::DetailedMessage() const {
  if (file_.empty()) return Message();
  if (system_text_.empty()) return file_ + ": " + Message() + ".";
  return file_ + ": " + system_text_ + " (" + Message() + ").";
}

EConvertError EConvertError::InvalidInteger(std::string_view text) {
  std::string message;
  // The quotes and the fixed words take 31 bytes, so 32 extra avoid a second allocation.
  message.reserve(text.size() + 32);
  message += '\'';
  message += text;
  message += "' is not a valid integer value";
  return EConvertError(std::move(message));
}

EListError::EListError(int index)
    : Exception("List index out of bounds (" + std::to_string(index) + ")") {}

std::string FailureMessage(const std::exception& failure) {
  if (const auto* known = dynamic_cast<const Exception*>(&failure)) return known->Message();
  if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr) return "Out of memory";
  return failure.what();
}

std::string ErrorBoxText(std::string_view message) {
  std::string text(message);
  // Compared unsigned, since a UTF-8 byte can be negative as a char and would then get no period.
  // "Disk full" gains one; a message ending in ')' or '.' stays as it is.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
  return text;
}

}  // namespace vindrel
