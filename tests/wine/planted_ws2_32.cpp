// A DLL named like the socket library. Put beside the program, it must
// never be loaded in place of the system's; put in the system's place by
// the fault suite, it is a socket library whose stack never starts. It has
// all the functions the program binds.
#include <cstddef>

extern "C" {

__declspec(dllexport) int __stdcall WSAStartup(unsigned short /*version*/, void* /*data*/) {
  return 10091;  // WSASYSNOTREADY
}
__declspec(dllexport) int __stdcall WSACleanup() { return 0; }
__declspec(dllexport) int __stdcall WSAGetLastError() { return 10091; }
__declspec(dllexport) std::size_t __stdcall socket(int /*af*/, int /*type*/, int /*protocol*/) {
  return ~static_cast<std::size_t>(0);
}
__declspec(dllexport) int __stdcall setsockopt(std::size_t, int, int, const char*, int) { return -1; }
#ifndef WITHOUT_SENDTO  // the fault suite's library, which lacks one function
__declspec(dllexport) int __stdcall sendto(std::size_t, const char*, int, int, const void*, int) {
  return -1;
}
#endif
__declspec(dllexport) int __stdcall shutdown(std::size_t, int) { return -1; }
__declspec(dllexport) int __stdcall closesocket(std::size_t) { return -1; }
__declspec(dllexport) int __stdcall getaddrinfo(const char*, const char*, const void*, void**) {
  return 11001;
}
__declspec(dllexport) void __stdcall freeaddrinfo(void*) {}

// Tells a loader that this is the planted library and not the system's.
__declspec(dllexport) int __stdcall PlantedMarker() { return 1; }
}
