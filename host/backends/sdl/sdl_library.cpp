// Opening libSDL2 at the sdl backend's start (see sdl_library.h).
#include "sdl_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace hostimpl {

namespace {

constexpr const char* kLibrary = "libSDL2-2.0.so.0";

// Local: nothing else resolves symbols against SDL, and SDL opens what it
// needs itself. Never closed: SDL leaves threads and exit handlers behind.
bool load() {
  const char* file = std::getenv("KR_SDL_LIBRARY");
  if (!file || !*file) file = kLibrary;
  void* lib = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    std::fprintf(stderr, "host: cannot load %s: %s\n", file, dlerror());
    return false;
  }
  const char* missing = nullptr;
#define KR_SDL_LOOK_UP(name)                                          \
  if (!missing) {                                                     \
    name = reinterpret_cast<decltype(name)>(dlsym(lib, #name));       \
    if (!name) missing = #name;                                       \
  }
  KR_SDL_FUNCTIONS(KR_SDL_LOOK_UP)
#undef KR_SDL_LOOK_UP
  if (missing) {
    std::fprintf(stderr, "host: %s has no %s\n", file, missing);
    return false;
  }
  return true;
}

}  // namespace

bool sdl_library_load() {
  static const bool loaded = load();
  return loaded;
}

}  // namespace hostimpl
