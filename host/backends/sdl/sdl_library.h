// libSDL2, opened when the sdl backend starts (sdl_library.cpp). The
// program is not linked with it: SDL and the fifty-odd libraries it needs
// (sound servers, codecs, Wayland, X11) are loaded only when a real window
// is wanted, so a program that never starts the sdl backend (headless, or
// --version) does not wait for them.
//
// SDL's headers declare the functions; each one the backend calls is also a
// pointer of the same name and type in namespace hostimpl, filled from the
// library by sdl_library_load. Code in that namespace calls SDL_CreateWindow
// and so on as usual and reaches the pointer, which hides the declaration of
// the function. One missing from the list below is an undefined reference
// when the program links.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

// Every SDL function the sdl backend calls.
#define KR_SDL_FUNCTIONS(X) \
  X(SDL_ClearError) \
  X(SDL_ClearQueuedAudio) \
  X(SDL_CloseAudioDevice) \
  X(SDL_ConvertPixels) \
  X(SDL_CreateRGBSurfaceWithFormatFrom) \
  X(SDL_CreateWindow) \
  X(SDL_DestroyWindow) \
  X(SDL_FillRect) \
  X(SDL_FreeSurface) \
  X(SDL_GetClipboardText) \
  X(SDL_GetCurrentVideoDriver) \
  X(SDL_GetDesktopDisplayMode) \
  X(SDL_GetDisplayDPI) \
  X(SDL_GetError) \
  X(SDL_GetTicks) \
  X(SDL_GetWindowBordersSize) \
  X(SDL_GetWindowFlags) \
  X(SDL_GetWindowID) \
  X(SDL_GetWindowPosition) \
  X(SDL_GetWindowSize) \
  X(SDL_GetWindowSurface) \
  X(SDL_GetWindowWMInfo) \
  X(SDL_HasClipboardText) \
  X(SDL_HideWindow) \
  X(SDL_InitSubSystem) \
  X(SDL_LoadFunction) \
  X(SDL_LoadObject) \
  X(SDL_LockSurface) \
  X(SDL_MapRGB) \
  X(SDL_OpenAudioDevice) \
  X(SDL_PauseAudioDevice) \
  X(SDL_PeepEvents) \
  X(SDL_PollEvent) \
  X(SDL_PumpEvents) \
  X(SDL_QueueAudio) \
  X(SDL_Quit) \
  X(SDL_RaiseWindow) \
  X(SDL_SetClipboardText) \
  X(SDL_SetHint) \
  X(SDL_SetWindowFullscreen) \
  X(SDL_SetWindowIcon) \
  X(SDL_SetWindowModalFor) \
  X(SDL_SetWindowPosition) \
  X(SDL_SetWindowSize) \
  X(SDL_SetWindowTitle) \
  X(SDL_ShowWindow) \
  X(SDL_StopTextInput) \
  X(SDL_UnlockSurface) \
  X(SDL_UpdateWindowSurface) \
  X(SDL_UpdateWindowSurfaceRects) \
  X(SDL_WaitEvent) \
  X(SDL_WaitEventTimeout) \
  X(SDL_free) \
  X(SDL_getenv)

namespace hostimpl {

#define KR_SDL_POINTER(name) inline decltype(&::name) name = nullptr;
KR_SDL_FUNCTIONS(KR_SDL_POINTER)
#undef KR_SDL_POINTER

// Opens libSDL2 (once per process; it stays open) and takes every function
// above from it. False, with one line on stderr, when the library or one of
// the functions is missing; then no SDL function may be called.
// KR_SDL_LIBRARY names another library file to open instead (for tests).
bool sdl_library_load();

}  // namespace hostimpl
