/*
 * Builds the message texts of the typed errors. Socket and I/O codes are looked up in fixed
 * tables, and a code without an entry falls back to an empty text or a numbered generic message.
 * Each error's constructor builds its message once through these helpers and passes it, with the
 * kind name, to Exception.
 */
#include "runtime/errors.h"

#include <string>

namespace runtime {

namespace {

struct CodeText {
  int code;
  const char* text;
};

// The texts are fixed rather than asked of the system, whose wording changes
// with its version and language. 10035 ends in a blank and 10066 has no full
// stop: callers compare them byte for byte.
constexpr CodeText kSocketErrorTexts[] = {
    {10004, "Interrupted system call."},
    {10009, "Bad file number."},
    {10013, "Access denied."},
    {10014, "Bad address."},
    {10022, "Invalid argument."},
    {10024, "Too many open files."},
    {10035, "Operation would block. "},
    {10036, "Operation now in progress."},
    {10037, "Operation already in progress."},
    {10038, "Socket operation on non-socket."},
    {10039, "Destination address required."},
    {10040, "Message too long."},
    {10041, "Protocol wrong type for socket."},
    {10042, "Bad protocol option."},
    {10043, "Protocol not supported."},
    {10044, "Socket type not supported."},
    {10045, "Operation not supported on socket."},
    {10046, "Protocol family not supported."},
    {10047, "Address family not supported by protocol family."},
    {10048, "Address already in use."},
    {10049, "Cannot assign requested address."},
    {10050, "Network is down."},
    {10051, "Network is unreachable."},
    {10052, "Net dropped connection or reset."},
    {10053, "Software caused connection abort."},
    {10054, "Connection reset by peer."},
    {10055, "No buffer space available."},
    {10056, "Socket is already connected."},
    {10057, "Socket is not connected."},
    {10058, "Cannot send or receive after socket is closed."},
    {10059, "Too many references, cannot splice."},
    {10060, "Connection timed out."},
    {10061, "Connection refused."},
    {10062, "Too many levels of symbolic links."},
    {10063, "File name too long."},
    {10064, "Host is down."},
    {10065, "No route to host."},
    {10066, "Directory not empty"},
    {11001, "Host not found."},
};

// Only the codes listed here have their own text; InOutErrorMessage numbers all others.
constexpr CodeText kInOutErrorTexts[] = {
    {2, "File not found"},          {3, "Invalid filename"},          {4, "Too many open files"},
    {5, "File access denied"},      {100, "Read beyond end of file"}, {101, "Disk full"},
    {106, "Invalid numeric input"},
};

// Scans the table in order and returns the first matching text, or null when no entry has the
// code.
template <std::size_t N>
const char* Lookup(const CodeText (&table)[N], int code) {
  for (const CodeText& entry : table) {
    if (entry.code == code) return entry.text;
  }
  return nullptr;
}

// The system's text is trimmed and appended only for a nonzero code, so code 0 leaves the message
// ending at the closing parenthesis.
std::string WS2StubMessage(const std::string& library, int system_code, const std::string& system_text) {
  std::string message = "Error on loading Winsock2 library (" + library + ")";
  if (system_code != 0) message += ": " + TrimSystemMessage(system_text);
  return message;
}

}  // namespace

const char* SocketErrorText(int code) {
  const char* text = Lookup(kSocketErrorTexts, code);
  // Unknown codes give an empty text rather than null, so callers can append the result directly.
  return text ? text : "";
}

std::string SocketErrorMessage(int code) {
  // Code 10061 gives "Socket Error # 10061\r\nConnection refused.", and an unknown code leaves
  // only the header and the line break.
  return "Socket Error # " + std::to_string(code) + "\r\n" + SocketErrorText(code);
}

std::string InOutErrorMessage(int code) {
  const char* text = Lookup(kInOutErrorTexts, code);
  // Code 2 gives "File not found", and code 7 gives "I/O error 7".
  return text ? std::string(text) : "I/O error " + std::to_string(code);
}

std::string TrimSystemMessage(std::string text) {
  while (!text.empty()) {
    const auto last = static_cast<unsigned char>(text.back());
    // The byte is read as unsigned, so bytes from 0x80 up end the trimming. For example, "Access
    // is denied.\r\n" becomes "Access is denied", and a text made only of dots and blanks becomes
    // empty.
    if (last > ' ' && last != '.' && last != 0x7F) break;
    text.pop_back();
  }
  return text;
}

EIdSocketError::EIdSocketError(int code)
    : Exception("EIdSocketError", SocketErrorMessage(code)), code_(code) {}

EIdWS2StubError::EIdWS2StubError(const std::string& library, int system_code, const std::string& system_text)
    : Exception("EIdWS2StubError", WS2StubMessage(library, system_code, system_text)) {}

EInOutError::EInOutError(int code) : Exception("EInOutError", InOutErrorMessage(code)), code_(code) {}

}  // namespace runtime
