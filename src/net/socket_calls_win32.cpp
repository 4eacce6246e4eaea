// Winsock 2, loaded when the first endpoint needs it rather than imported,
// so that a program that never sends never touches it.
// winsock2.h must come before windows.h, which would pull in the old winsock.h.
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
// clang-format on

#include <cstdlib>
#include <cstring>
#include <string>

#include "net/socket_calls.h"
#include "runtime/errors.h"

namespace net {

namespace {

constexpr const char* kLibraryName = "WS2_32.DLL";

struct Winsock {
  HMODULE library = nullptr;
  decltype(&::WSAStartup) startup = nullptr;
  decltype(&::WSACleanup) cleanup = nullptr;
  decltype(&::WSAGetLastError) last_error = nullptr;
  decltype(&::socket) open = nullptr;
  decltype(&::setsockopt) set_option = nullptr;
  decltype(&::sendto) send_to = nullptr;
  decltype(&::shutdown) shut_down = nullptr;
  decltype(&::closesocket) close = nullptr;
  decltype(&::getaddrinfo) get_addr_info = nullptr;
  decltype(&::freeaddrinfo) free_addr_info = nullptr;
};

Winsock g_winsock;

std::string SystemMessage(DWORD code) {
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message(text != nullptr ? text : "", length);
  LocalFree(text);
  return message;
}

template <typename F>
bool Bind(HMODULE library, const char* name, F& function) {
  function = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(library, name)));
  return function != nullptr;
}

[[noreturn]] void RaiseLoadError() {
  const DWORD code = GetLastError();
  runtime::Raise<runtime::EIdWS2StubError>(kLibraryName, static_cast<int>(code), SystemMessage(code));
}

void CleanUpAtExit() {
  g_winsock.cleanup();
  FreeLibrary(g_winsock.library);
}

// From the system folder only: a DLL of the same name beside the program,
// in the current folder or on PATH must never run in its place.
HMODULE LoadSystemLibrary(const char* name) {
  HMODULE library = LoadLibraryExA(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (library != nullptr || GetLastError() != ERROR_INVALID_PARAMETER) return library;
  // A Windows that does not know the flag refuses it; the full path of the
  // system folder gives the same.
  char path[MAX_PATH];
  const UINT folder = GetSystemDirectoryA(path, sizeof path);
  if (folder == 0) return nullptr;
  const std::size_t length = std::strlen(name);
  if (folder + 1 + length >= sizeof path) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return nullptr;
  }
  path[folder] = '\\';
  std::memcpy(path + folder + 1, name, length + 1);
  return LoadLibraryA(path);
}

void LoadAndStart() {
  Winsock w;
  w.library = LoadSystemLibrary(kLibraryName);
  if (w.library == nullptr) RaiseLoadError();
  const bool bound = Bind(w.library, "WSAStartup", w.startup) && Bind(w.library, "WSACleanup", w.cleanup) &&
                     Bind(w.library, "WSAGetLastError", w.last_error) && Bind(w.library, "socket", w.open) &&
                     Bind(w.library, "setsockopt", w.set_option) && Bind(w.library, "sendto", w.send_to) &&
                     Bind(w.library, "shutdown", w.shut_down) && Bind(w.library, "closesocket", w.close) &&
                     Bind(w.library, "getaddrinfo", w.get_addr_info) &&
                     Bind(w.library, "freeaddrinfo", w.free_addr_info);
  if (!bound) {
    const DWORD code = GetLastError();
    FreeLibrary(w.library);
    SetLastError(code);
    RaiseLoadError();
  }
  WSADATA data;
  if (w.startup(MAKEWORD(2, 2), &data) != 0) {
    FreeLibrary(w.library);
    runtime::Raise<runtime::EIdStackInitializationFailed>();
  }
  g_winsock = w;
  // Where no clean-up can be registered, the system releases the library
  // and its sockets as the process ends, which is all the clean-up does.
  static_cast<void>(std::atexit(CleanUpAtExit));
}

// Whether a name that has no IPv4 address has addresses of another family:
// a name that exists, which Windows reports as 11004, though some of its
// versions (and Wine) give 11001 for the IPv4 lookup alone.
bool HasOtherAddresses(const std::string& name) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (g_winsock.get_addr_info(name.c_str(), nullptr, &hints, &found) != 0) return false;
  g_winsock.free_addr_info(found);
  return true;
}

class WinsockCalls final : public SocketCalls {
 public:
  void StartStack() override {
    if (g_winsock.library == nullptr) LoadAndStart();
  }

  int ResolveName(const std::string& name, IPv4Address& address) override {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (const int error = g_winsock.get_addr_info(name.c_str(), nullptr, &hints, &found)) {
      return error == WSAHOST_NOT_FOUND && HasOtherAddresses(name) ? WSANO_DATA : error;
    }
    int code = WSANO_DATA;
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
      if (entry->ai_family != AF_INET) continue;
      const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
      std::memcpy(address.bytes, &in->sin_addr.s_addr, sizeof address.bytes);
      code = 0;
      break;
    }
    g_winsock.free_addr_info(found);
    return code;
  }

  SocketHandle OpenDatagramSocket() override {
    const SOCKET socket = g_winsock.open(AF_INET, SOCK_DGRAM, 0);
    return socket == INVALID_SOCKET ? kNoSocket : static_cast<SocketHandle>(socket);
  }

  int SetBroadcast(SocketHandle socket, bool enabled) override {
    const BOOL value = enabled ? TRUE : FALSE;
    if (g_winsock.set_option(static_cast<SOCKET>(socket), SOL_SOCKET, SO_BROADCAST,
                             reinterpret_cast<const char*>(&value), sizeof value) != 0) {
      return g_winsock.last_error();
    }
    return 0;
  }

  std::ptrdiff_t SendTo(SocketHandle socket, const char* data, std::size_t size, const IPv4Address& address,
                        std::uint16_t port, int* error) override {
    // Nothing this large fits in a datagram, nor in sendto's int length.
    if (size > 0xFFFF) {
      *error = WSAEMSGSIZE;
      return -1;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = static_cast<u_short>((port >> 8) | ((port & 0xFF) << 8));  // network byte order
    std::memcpy(&to.sin_addr.s_addr, address.bytes, sizeof address.bytes);
    const int sent = g_winsock.send_to(static_cast<SOCKET>(socket), data, static_cast<int>(size), 0,
                                       reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (sent == SOCKET_ERROR) {
      *error = g_winsock.last_error();
      return -1;
    }
    return sent;
  }

  void Release(SocketHandle socket) override {
    g_winsock.shut_down(static_cast<SOCKET>(socket), SD_SEND);
    g_winsock.close(static_cast<SOCKET>(socket));
  }
};

}  // namespace

SocketCalls& SystemSocketCalls() {
  static WinsockCalls calls;
  return calls;
}

}  // namespace net
