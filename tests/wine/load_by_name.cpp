// Loads the socket library by its bare name, as a careless program would,
// and tells by its exit status which one it got: 3 for the planted one, 0
// for the system's, 2 for none. It shows that the planted DLL would be found.
#include <windows.h>

int main() {
  HMODULE library = LoadLibraryA("WS2_32.DLL");
  if (library == nullptr) return 2;
  return GetProcAddress(library, "PlantedMarker") != nullptr ? 3 : 0;
}
