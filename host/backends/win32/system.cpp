// What a Windows program needs of the system whatever backend runs: the
// faces shipped beside the program, and text for the user outside windows.
// A program of the Windows GUI subsystem starts without a console: its
// standard streams lead nowhere unless whoever started it gave it some (a
// redirection, a pipe), or it takes over the console of the program that
// started it (a command prompt).
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "host_private.h"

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

namespace hostimpl {

// The game ships its faces in a `fonts` folder beside the program, with a
// font configuration of its own; fontconfig is pointed at it unless the
// user points it elsewhere.
void fonts_use_shipped() {
  if (std::getenv("FONTCONFIG_FILE")) return;
  wchar_t self[MAX_PATH * 4];
  DWORD n = GetModuleFileNameW(nullptr, self, DWORD(std::size(self)));
  if (n == 0 || n >= std::size(self)) return;
  std::wstring conf(self, n);
  size_t slash = conf.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return;
  conf.erase(slash + 1);
  conf += L"fonts\\fonts.conf";
  if (GetFileAttributesW(conf.c_str()) == INVALID_FILE_ATTRIBUTES) return;
  int len = WideCharToMultiByte(CP_ACP, 0, conf.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (len <= 0) return;
  std::string narrow(size_t(len), '\0');
  WideCharToMultiByte(CP_ACP, 0, conf.c_str(), -1, narrow.data(), len, nullptr, nullptr);
  _putenv_s("FONTCONFIG_FILE", narrow.c_str());
}

}  // namespace hostimpl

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
