// Typed errors: each carries the kind name and the exact message text that
// the uncaught-error report shows, plus the code address it was raised at.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

namespace runtime {

class Exception : public std::exception {
 public:
  Exception(std::string kind, std::string message) : kind_(std::move(kind)), message_(std::move(message)) {}

  const std::string& Kind() const noexcept { return kind_; }
  const std::string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

  // Null when the error did not come through Raise().
  const void* RaisedAt() const noexcept { return raised_at_; }
  void SetRaisedAt(const void* address) noexcept { raised_at_ = address; }

 private:
  std::string kind_;
  std::string message_;
  const void* raised_at_ = nullptr;
};

// Raises E built from args, recording the caller's code address so that the
// report can say where the error arose. Kept out of line so that there is a
// return address; one byte before it lies in the call itself, since after a
// call that never returns the next function may already begin.
template <typename E, typename... Args>
[[noreturn, gnu::noinline]] void Raise(Args&&... args) {
  E error(std::forward<Args>(args)...);
  const char* return_address = static_cast<const char*>(__builtin_return_address(0));
  // On ARM in Thumb state the address carries the mode in its lowest bit.
  return_address -= reinterpret_cast<std::uintptr_t>(return_address) & 1U;
  error.SetRaisedAt(return_address - 1);
  // A named object, so that it knows where it was raised before it is thrown.
  throw error;  // NOLINT(cert-err09-cpp,cert-err61-cpp)
}

// A socket call failed; Code() is the Winsock-style error number.
class EIdSocketError : public Exception {
 public:
  explicit EIdSocketError(int code);
  int Code() const noexcept { return code_; }

 private:
  int code_;
};

class EIdPackageSizeTooBig : public Exception {
 public:
  EIdPackageSizeTooBig() : Exception("EIdPackageSizeTooBig", "Package Size Too Big.") {}
};

class EIdNotAllBytesSent : public Exception {
 public:
  EIdNotAllBytesSent() : Exception("EIdNotAllBytesSent", "Not all bytes sent.") {}
};

class EIdInvalidSocket : public Exception {
 public:
  EIdInvalidSocket() : Exception("EIdInvalidSocket", "Cannot allocate socket.") {}
};

class EIdStackInitializationFailed : public Exception {
 public:
  EIdStackInitializationFailed()
      : Exception("EIdStackInitializationFailed", "Winsock Initialization Error.") {}
};

// The socket library could not be loaded; system_text is the system's
// description of system_code (ignored when the code is 0).
class EIdWS2StubError : public Exception {
 public:
  EIdWS2StubError(const std::string& library, int system_code, const std::string& system_text);
};

// Console output failed; Code() is the Windows-style error number.
class EInOutError : public Exception {
 public:
  explicit EInOutError(int code);
  int Code() const noexcept { return code_; }

 private:
  int code_;
};

// A value that cannot be converted, such as a date-time outside years 1 to 9999.
class EConvertError : public Exception {
 public:
  explicit EConvertError(std::string message) : Exception("EConvertError", std::move(message)) {}
};

// "Socket Error # <code>\r\n<text>", the text empty for an unknown code.
std::string SocketErrorMessage(int code);

// The fixed description of a Winsock-style code, or "" when there is none.
const char* SocketErrorText(int code);

// "I/O error <code>", or the fixed text for the codes that have one.
std::string InOutErrorMessage(int code);

// Drops trailing blanks, control characters and full stops, as system
// message texts usually end in a line break and a full stop.
std::string TrimSystemMessage(std::string text);

}  // namespace runtime
