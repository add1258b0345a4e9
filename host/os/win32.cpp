// The operating system's services on Windows. Paths arrive in UTF-8 and go
// to the system's wide-character calls.
#include "os.h"

#include <cstring>
#include <cwchar>

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>
#include <winioctl.h>

namespace {

// Converts in two passes: the first call only measures, the second fills. Null, empty or
// unconvertible text gives an empty string, so a caller cannot tell these apart.
std::wstring wide(const char *s) {
  if (!s || !*s) return std::wstring();
  int n = MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring w(size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s, -1, w.data(), n);
  // A length of -1 makes the count include the terminator: "ab" gives n = 3, cut back to 2 so that
  // later appends and size() see the text alone.
  w.resize(size_t(n - 1));
  return w;
}

// A path for the system's file calls. One longer than the classic limit
// reaches them only in the extended form, which must be absolute and
// written with backslashes.
std::wstring wide_path(const char *s) {
  std::wstring w = wide(s);
  // MAX_PATH is 260, so the long form starts at 248 characters, the lower limit the system sets
  // for creating folders. Relative paths and those without a drive letter pass unchanged.
  if (w.size() >= MAX_PATH - 12 && w.size() > 2 && w[1] == L':' && (w[2] == L'\\' || w[2] == L'/')) {
    // The extended prefix turns off the system's own conversion of slashes, so it has to happen
    // here.
    for (wchar_t &c : w)
      if (c == L'/') c = L'\\';
    w = L"\\\\?\\" + w;
  }
  return w;
}

// With len = -1 the count covers the terminator, which is dropped; with an explicit len no
// terminator is counted and all n bytes belong to the text.
std::string narrow(const wchar_t *w, int len = -1) {
  int n = WideCharToMultiByte(CP_UTF8, 0, w, len, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string s(size_t(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w, len, s.data(), n, nullptr, nullptr);
  if (len < 0) s.resize(size_t(n - 1));
  return s;
}

// 100-nanosecond steps since 1601-01-01 to nanoseconds since 1970-01-01.
constexpr int64_t kEpochSteps = 116444736000000000LL;
int64_t ns_of(const FILETIME &t) {
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  int64_t steps = int64_t(uint64_t(t.dwHighDateTime) << 32 | t.dwLowDateTime);
  return (steps - kEpochSteps) * 100;
}
int64_t ns_of(const LARGE_INTEGER &t) { return (t.QuadPart - kEpochSteps) * 100; }

// Rounds down, also before 1970: -1 ns gives -1 and -1500000000 ns gives -2, where plain division
// would give 0 and -1.
int64_t seconds_of(int64_t ns) { return ns >= 0 ? ns / 1000000000 : -((-ns + 999999999) / 1000000000); }

bool ends_runnable(const char *path) {
  size_t n = std::strlen(path);
  // A bare ".exe" has no name before its ending and does not count.
  if (n <= 4) return false;
  char tail[5];
  for (int i = 0; i < 4; i++) {
    char c = path[n - 4 + size_t(i)];
    tail[i] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
  }
  tail[4] = 0;
  return std::strcmp(tail, ".exe") == 0 || std::strcmp(tail, ".com") == 0;
}

// The status of an open handle's file.
bool info_of_handle(HANDLE h, os_file_info *out) {
  BY_HANDLE_FILE_INFORMATION fi;
  if (!GetFileInformationByHandle(h, &fi)) return false;
  *out = os_file_info{};
  const bool folder = (fi.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  out->folder = folder;
  // The disk check keeps pipes and consoles from passing as regular files.
  out->regular = !folder && GetFileType(h) == FILE_TYPE_DISK;
  out->writable = (fi.dwFileAttributes & FILE_ATTRIBUTE_READONLY) == 0;
  out->size = int64_t(uint64_t(fi.nFileSizeHigh) << 32 | fi.nFileSizeLow);
  out->mtime_ns = ns_of(fi.ftLastWriteTime);
  out->mtime = seconds_of(out->mtime_ns);
  out->device = fi.dwVolumeSerialNumber;
  // Volume serial number and file index together tell whether two open handles refer to the same
  // file.
  out->node = uint64_t(fi.nFileIndexHigh) << 32 | fi.nFileIndexLow;
  FILE_BASIC_INFO basic;
  // The change time comes only from this second query; where it fails, the last write time stands
  // in.
  out->ctime_ns = GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic) ? ns_of(basic.ChangeTime)
                                                                                       : out->mtime_ns;
  return true;
}

// A handle for reading the status of a path (a folder too); none when the
// path names nothing.
HANDLE status_handle(const char *path) {
  // Asking for no access rights is enough to read the status, even of a file another program holds
  // without sharing. Folders can be opened only with the backup flag.
  return CreateFileW(wide_path(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// A C stream over a handle the stream takes over; none (and the handle
// closed) when it cannot be made.
FILE *stream_of(HANDLE h, int flags, const char *mode) {
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), flags);
  if (fd < 0) {
    CloseHandle(h);
    return nullptr;
  }
  FILE *f = _fdopen(fd, mode);
  // From _open_osfhandle on, the descriptor owns the handle, so closing the descriptor closes
  // both; a CloseHandle here as well would close it twice.
  if (!f) _close(fd);
  return f;
}

struct child_list {
  std::vector<HANDLE> handles;
};

child_list &children() {
  static child_list c;
  return c;
}

// One argument quoted for the command line the C runtime splits again.
void append_quoted(std::wstring *line, const std::wstring &arg) {
  if (!line->empty()) *line += L' ';
  // An empty argument must take the quoted way, or it would vanish from the line.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    *line += arg;
    return;
  }
  *line += L'"';
  // Backslashes are counted a run at a time because their meaning depends on what follows: they
  // are literal unless the run ends at a quote.
  for (size_t i = 0;; i++) {
    size_t slashes = 0;
    while (i < arg.size() && arg[i] == L'\\') {
      i++;
      slashes++;
    }
    if (i == arg.size()) {
      line->append(slashes * 2, L'\\');
      break;
    }
    if (arg[i] == L'"') {
      // Twice the run plus one: \" in the argument becomes \\\", which reads back as one backslash
      // and a literal quote.
      line->append(slashes * 2 + 1, L'\\');
    } else {
      line->append(slashes, L'\\');
    }
    *line += arg[i];
  }
  *line += L'"';
}

}  // namespace

char os_separator() { return '\\'; }

bool os_path_absolute(const char *path) {
  if (!path) return false;
  if (path[0] == '/') return true;
  const char c = path[0];
  return ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) && path[1] == ':' && path[2] == '/';
}

size_t os_name_max() { return 255; }

bool os_stat(const char *path, os_file_info *out) {
  if (!path) return false;
  HANDLE h = status_handle(path);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = info_of_handle(h, out);
  CloseHandle(h);
  // Judged by the name, which info_of_handle does not know; the two other status calls therefore
  // leave this field at its reset value.
  if (ok) out->runnable = !out->folder && ends_runnable(path);
  return ok;
}

// Asks for read access, unlike os_stat, so it also fails on a file that exists but cannot be
// opened for reading.
bool os_stat_opened(const char *path, os_file_info *out) {
  if (!path) return false;
  HANDLE h = CreateFileW(wide_path(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = info_of_handle(h, out);
  CloseHandle(h);
  return ok;
}

bool os_stat_stream(FILE *f, os_file_info *out) {
  if (!f) return false;
  // The handle still belongs to the stream and must not be closed here.
  intptr_t h = _get_osfhandle(_fileno(f));
  return h != -1 && info_of_handle(reinterpret_cast<HANDLE>(h), out);
}

FILE *os_fopen(const char *path, const char *mode) {
  return path && mode ? _wfopen(wide_path(path).c_str(), wide(mode).c_str()) : nullptr;
}

FILE *os_open_regular(const char *path) {
  if (!path) return nullptr;
  HANDLE h = CreateFileW(wide_path(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  os_file_info info;
  // Checked on the open handle rather than by path, so the file examined is the very one the
  // stream will read.
  if (!info_of_handle(h, &info) || !info.regular) {
    CloseHandle(h);
    return nullptr;
  }
  return stream_of(h, _O_RDONLY, "r");
}

FILE *os_create_new(const char *path) {
  if (!path) return nullptr;
  // CREATE_NEW fails when the name exists, making the test and the creation one step.
  HANDLE h = CreateFileW(wide_path(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  return stream_of(h, _O_WRONLY | _O_BINARY, "wb");
}

bool os_sync(FILE *f) {
  // The stream's own buffer must reach the system first; FlushFileBuffers knows nothing of bytes
  // still held by the C library.
  if (!f || std::fflush(f) != 0) return false;
  intptr_t h = _get_osfhandle(_fileno(f));
  return h != -1 && FlushFileBuffers(reinterpret_cast<HANDLE>(h));
}

bool os_replace(const char *from_path, const char *to_path) {
  if (!from_path || !to_path) return false;
  return MoveFileExW(wide_path(from_path).c_str(), wide_path(to_path).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// Without the replace flag, an existing to_path makes this fail, unlike os_replace.
bool os_rename(const char *from_path, const char *to_path) {
  return from_path && to_path && MoveFileW(wide_path(from_path).c_str(), wide_path(to_path).c_str());
}

bool os_remove(const char *path) { return path && DeleteFileW(wide_path(path).c_str()); }

std::string os_temp_dir() {
  wchar_t folder[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, folder);
  if (n == 0 || n > MAX_PATH) return ".";
  return narrow(folder);
}

FILE *os_temp_stream() {
  wchar_t folder[MAX_PATH + 1], name[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, folder);
  // With 0 as its number, GetTempFileNameW creates an empty file to reserve the name. The open
  // below takes that file over and has it deleted on close; if the open fails, it must be removed
  // by hand.
  if (n == 0 || n > MAX_PATH || !GetTempFileNameW(folder, L"kr", 0, name)) return nullptr;
  HANDLE h = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DeleteFileW(name);
    return nullptr;
  }
  // Sparse, so that bytes written far into it take no room before them.
  DWORD unused = 0;
  DeviceIoControl(h, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &unused, nullptr);
  return stream_of(h, _O_RDWR | _O_BINARY, "w+b");
}

bool os_make_dir(const char *path) { return path && CreateDirectoryW(wide_path(path).c_str(), nullptr); }

bool os_remove_dir(const char *path) { return path && RemoveDirectoryW(wide_path(path).c_str()); }

bool os_current_dir(std::string *out) {
  DWORD n = GetCurrentDirectoryW(0, nullptr);
  if (n == 0) return false;
  std::wstring w(size_t(n), L'\0');
  DWORD got = GetCurrentDirectoryW(n, w.data());
  // The first call counted the terminator, a successful second does not. A result of n or more
  // means the folder changed to a longer one in between.
  if (got == 0 || got >= n) return false;
  w.resize(got);
  *out = narrow(w.c_str());
  return true;
}

// The current folder is set in the classic form, so that the system hands
// it back as the program wrote it.
bool os_change_dir(const char *path) { return path && SetCurrentDirectoryW(wide(path).c_str()); }

struct os_dir {
  HANDLE search;
  bool pending;  // data holds the first entry, not handed out yet
  WIN32_FIND_DATAW data;
  // Backs the pointer os_dir_next returns, which is good only until the next call or the close.
  std::string name;
};

os_dir *os_dir_open(const char *path) {
  if (!path) return nullptr;
  std::string pattern = path;
  // An empty path gets no separator: the pattern stays "*" and lists the current folder, not the
  // root.
  if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
  pattern += '*';
  os_dir *d = new os_dir{};
  d->search = FindFirstFileW(wide_path(pattern.c_str()).c_str(), &d->data);
  if (d->search == INVALID_HANDLE_VALUE) {
    delete d;
    return nullptr;
  }
  // FindFirstFileW already delivered an entry; without this mark os_dir_next would skip it.
  d->pending = true;
  return d;
}

const char *os_dir_next(os_dir *d) {
  if (!d) return nullptr;
  if (!d->pending && !FindNextFileW(d->search, &d->data)) return nullptr;
  d->pending = false;
  d->name = narrow(d->data.cFileName);
  return d->name.c_str();
}

bool os_dir_close(os_dir *d) {
  if (!d || !FindClose(d->search)) return false;
  delete d;
  return true;
}

std::vector<std::string> os_arguments(int argc, char **argv) {
  std::vector<std::string> args;
  int n = 0;
  // The wide command line is split again because argv need not be in UTF-8.
  if (wchar_t **w = CommandLineToArgvW(GetCommandLineW(), &n)) {
    for (int i = 0; i < n; i++) args.push_back(narrow(w[i]));
    LocalFree(w);
  }
  if (int(args.size()) == argc) return args;
  // The command line and the vector disagree: the vector as it came.
  args.clear();
  for (int i = 0; i < argc && argv && argv[i]; i++) args.emplace_back(argv[i]);
  return args;
}

std::string os_program_path() {
  std::wstring w(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, w.data(), DWORD(w.size()));
    if (n == 0) return "";
    // A path that does not fit returns the full buffer size, so only a smaller n is complete. The
    // buffer doubles from 260 up to 33280, past the longest path the system allows, before giving
    // up.
    if (n < w.size()) {
      w.resize(n);
      return narrow(w.c_str());
    }
    if (w.size() > 32768) return "";
    w.resize(w.size() * 2);
  }
}

// The program's environment block with env's entries ("NAME=value") in
// place of its own of the same names, for CreateProcessW.
std::wstring environment_with(const std::vector<std::string> &env) {
  std::vector<std::wstring> add;
  for (const std::string &v : env) add.push_back(wide(v.c_str()));
  std::wstring block;
  if (wchar_t *own = GetEnvironmentStringsW()) {
    // The block is a row of terminated strings closed by an empty one.
    for (const wchar_t *e = own; *e; e += wcslen(e) + 1) {
      bool replaced = false;
      // The comparison covers the "=" and ignores case: "Path=x" replaces "PATH=..." but leaves
      // "PATHEXT=..." alone.
      for (const std::wstring &v : add)
        if (_wcsnicmp(e, v.c_str(), v.find(L'=') + 1) == 0) replaced = true;
      if (!replaced) block.append(e).push_back(L'\0');
    }
    FreeEnvironmentStringsW(own);
  }
  for (const std::wstring &v : add) block.append(v).push_back(L'\0');
  block.push_back(L'\0');
  return block;
}

bool os_spawn(const std::vector<std::string> &args, const std::vector<std::string> &env) {
  if (args.empty() || args[0].empty()) return false;
  // Handles of finished children are released at each start, so they do not pile up between
  // explicit calls.
  os_reap();
  std::wstring line;
  for (const std::string &a : args) append_quoted(&line, wide(a.c_str()));
  std::wstring block = env.empty() ? std::wstring() : environment_with(env);
  STARTUPINFOW si;
  std::memset(&si, 0, sizeof si);
  si.cb = sizeof si;
  PROCESS_INFORMATION pi;
  // CreateProcessW may write into the command line, hence the mutable buffer. A null block lets
  // the child inherit this program's environment.
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, env.empty() ? 0 : CREATE_UNICODE_ENVIRONMENT,
                      env.empty() ? nullptr : block.data(), nullptr, &si, &pi))
    return false;
  CloseHandle(pi.hThread);
  children().handles.push_back(pi.hProcess);
  return true;
}

void os_reap() {
  auto &c = children().handles;
  for (size_t i = 0; i < c.size();) {
    // A zero timeout only polls, so running children never block the caller. After an erase the
    // next handle sits at i, which therefore stays put.
    if (WaitForSingleObject(c[i], 0) == WAIT_OBJECT_0) {
      CloseHandle(c[i]);
      c.erase(c.begin() + ptrdiff_t(i));
    } else {
      i++;
    }
  }
}

uint64_t os_monotonic_us() {
  static const int64_t frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f.QuadPart > 0 ? f.QuadPart : 1;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  // Seconds and remainder are scaled apart so that the product cannot overflow after long uptime.
  // At 10000000 ticks a second, 25000000 ticks give whole = 2 and part = 5000000, so 2500000.
  const int64_t whole = now.QuadPart / frequency, part = now.QuadPart % frequency;
  return uint64_t(whole) * 1000000 + uint64_t(part * 1000000 / frequency);
}

void os_sleep_ms(uint32_t ms) { Sleep(ms); }

bool os_local_time(time_t t, struct tm *out) { return localtime_s(out, &t) == 0; }

// Zero makes map_huge in raster.cpp return null, so pixel_store falls back to calloc and never
// reaches the two stubs below.
size_t os_huge_page_size() { return 0; }

void *os_map_huge(size_t, size_t *) { return nullptr; }

void os_unmap(void *, size_t) {}
