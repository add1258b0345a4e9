// The peer of the Windows program's window figures: the least a Win32
// program does to show a window of the game's size and answer a click, in
// plain USER32 and GDI32. A 778 x 544 client area shown from a 32-bit DIB;
// each left click fills a 50 x 50 square of the DIB around it and shows
// that square. With KR_HOST_TIMES=1 it writes the game's timing stamps
// ("kr-time MICROSECONDS present", "... click X Y") to stderr, and at the
// end "kr-time MICROSECONDS peak-working-set BYTES". Closing the window
// ends it.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#define PSAPI_VERSION 2
#include <windows.h>
#include <psapi.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 778, kHeight = 544, kSquare = 50;

std::vector<uint32_t> pixels(size_t(kWidth) * kHeight, 0xE0E0E0);
bool stamps = false;

void stamp(const char* what, int x = -1, int y = -1) {
  if (!stamps) return;
  LARGE_INTEGER now, freq;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&freq);
  unsigned long long us = (unsigned long long)(now.QuadPart / freq.QuadPart) * 1000000ull +
                          (unsigned long long)(now.QuadPart % freq.QuadPart) * 1000000ull / freq.QuadPart;
  if (x >= 0)
    std::fprintf(stderr, "kr-time %llu %s %d %d\n", us, what, x, y);
  else
    std::fprintf(stderr, "kr-time %llu %s\n", us, what);
  std::fflush(stderr);
}

void show(HDC dc, const RECT& r) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = kWidth;
  bi.bmiHeader.biHeight = -kHeight;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(dc, r.left, r.top, DWORD(r.right - r.left), DWORD(r.bottom - r.top), r.left,
                    kHeight - r.bottom, 0, kHeight, pixels.data(), &bi, DIB_RGB_COLORS);
  GdiFlush();
}

LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      show(dc, ps.rcPaint);
      EndPaint(hwnd, &ps);
      stamp("present");
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN: {
      int x = int(short(LOWORD(lp))), y = int(short(HIWORD(lp)));
      stamp("click", x, y);
      RECT r{x - kSquare / 2, y - kSquare / 2, x + kSquare / 2, y + kSquare / 2};
      RECT all{0, 0, kWidth, kHeight};
      IntersectRect(&r, &r, &all);
      for (int row = r.top; row < r.bottom; row++)
        for (int col = r.left; col < r.right; col++) pixels[size_t(row) * kWidth + size_t(col)] = 0x2050A0;
      InvalidateRect(hwnd, &r, FALSE);
      UpdateWindow(hwnd);
      return 0;
    }
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show_how) {
  const char* t = std::getenv("KR_HOST_TIMES");
  stamps = t && std::strcmp(t, "1") == 0;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = L"GDI Peer";
  RegisterClassExW(&wc);
  const DWORD style = WS_OVERLAPPEDWINDOW;
  RECT r{118, 74, 118 + kWidth, 74 + kHeight};
  AdjustWindowRectEx(&r, style, FALSE, 0);
  HWND hwnd = CreateWindowExW(0, L"GDI Peer", L"GDI Peer", style, r.left, r.top, r.right - r.left,
                              r.bottom - r.top, nullptr, nullptr, instance, nullptr);
  ShowWindow(hwnd, show_how ? show_how : SW_SHOWNORMAL);
  UpdateWindow(hwnd);
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  PROCESS_MEMORY_COUNTERS pmc{};
  pmc.cb = sizeof pmc;
  if (GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc))
    if (stamps) std::fprintf(stderr, "kr-time 0 peak-working-set %llu\n", (unsigned long long)pmc.PeakWorkingSetSize);
  return 0;
}
