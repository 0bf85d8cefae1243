#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vindrel {

// The failure kinds an operation can end with. Each carries the exact text the error box
// shows (before the box's "." rule, see ErrorBoxText). Nothing in the core catches them.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// Ends an operation silently: the error box shows nothing for it.
class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation aborted") {}
};

// Codes of the I/O message table, in the Windows numbering.
namespace io {
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kSharingViolation = 32;
inline constexpr int kReadBeyondEnd = 100;
inline constexpr int kDiskFull = 101;  // our own "Disk full"; the system's full disk is 112
inline constexpr int kInvalidNumericInput = 106;
inline constexpr int kSystemDiskFull = 112;
}  // namespace io

// A failed file step, with its numeric code and the message the table gives for it (what the
// error box shows). A failure of the system's file access also names the file and carries what
// the system said, for the command line.
class EInOutError : public Exception {
 public:
  explicit EInOutError(int code) : Exception(MessageFor(code)), code_(code) {}
  EInOutError(int code, std::string file, std::string system_text)
      : Exception(MessageFor(code)),
        code_(code),
        file_(std::move(file)),
        system_text_(std::move(system_text)) {}
  int ErrorCode() const noexcept { return code_; }
  const std::string& FileName() const noexcept { return file_; }
  const std::string& SystemText() const noexcept { return system_text_; }
  // "<file>: <what the system said> (<message>).", or the message alone when the failure names
  // no file: "out.bat: No space left on device (I/O error 112)."
  std::string DetailedMessage() const;
  // "File not found", "Invalid filename", ... or "I/O error %d".
  static std::string MessageFor(int code);

 private:
  int code_;
  std::string file_;
  std::string system_text_;
};

// A placeholder whose column text is no number.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
  // "'%s' is not a valid integer value" with the text exactly as taken.
  static EConvertError InvalidInteger(std::string_view text);
};

// A cell read with a negative index: "List index out of bounds (%d)".
class EListError : public Exception {
 public:
  explicit EListError(int index);
};

// A gauge maximum below its minimum: "Value must be between %d and %d".
class EInvalidOperation : public Exception {
 public:
  using Exception::Exception;
};

// The system would start no more threads for a run (its limit reached, or no memory for one).
class EOutOfThreads : public Exception {
 public:
  EOutOfThreads() : Exception("Out of threads") {}
};

// The message a failure is told with, before the error box's "." rule: an Exception's own
// message; "Out of memory" when memory ran out (the library's own text, such as
// "std::bad_alloc", means nothing to the user); any other failure's what() text.
std::string FailureMessage(const std::exception& failure);

// The text the error box shows for a failure message: a "." is appended when the message is
// not empty and its last byte is greater than '.'.
std::string ErrorBoxText(std::string_view message);

}  // namespace vindrel
