// Text for the user outside windows. A program of the Windows GUI
// subsystem starts without a console: its standard streams lead nowhere
// unless whoever started it gave it some (a redirection, a pipe), or it
// takes over the console of the program that started it (a command prompt).
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <string>

#include "host.h"

namespace {

bool stream_usable(DWORD which) {
  HANDLE h = GetStdHandle(which);
  return h && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

std::wstring wide(const char* s) {
  std::wstring out;
  if (!s) return out;
  int n = MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0);
  if (n <= 0) return out;
  out.resize(size_t(n));
  MultiByteToWideChar(CP_UTF8, 0, s, -1, out.data(), n);
  out.resize(size_t(n - 1));
  return out;
}

}  // namespace

int host_user_streams() {
  static const int answer = [] {
    if (stream_usable(STD_OUTPUT_HANDLE) && stream_usable(STD_ERROR_HANDLE)) return 1;
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return 0;
    if (!stream_usable(STD_OUTPUT_HANDLE)) std::freopen("CONOUT$", "w", stdout);
    if (!stream_usable(STD_ERROR_HANDLE)) std::freopen("CONOUT$", "w", stderr);
    return 1;
  }();
  return answer;
}

void host_show_text(const char* title, const char* text, int error) {
  MessageBoxW(nullptr, wide(text).c_str(), wide(title).c_str(),
              MB_OK | MB_SETFOREGROUND | (error ? MB_ICONERROR : MB_ICONINFORMATION));
}
