// Files and folders. Toolkit paths use '/'; on the way to the host they
// take its separator, and host paths come back with '/', and the platform
// layer does the rest.
#include "file.h"

#include "mem.h"
#include "os.h"

#include <climits>
#include <cstring>
#include <string>

struct DirList {
  int first_pending;  // 1 while the entry read by dir_open is not handed out
  os_dir *handle;
  char *name;  // the current entry's name, os_name_max() + 1 bytes
};

static char *copy_of(const char *s, size_t n) {
  char *c = static_cast<char *>(mem_alloc(static_cast<long long>(n) + 1));
  std::memcpy(c, s, n);
  c[n] = 0;
  return c;
}

// Copies the name of the entry read next into the list; 0 at the end.
static int read_entry(DirList *list) {
  const char *name = os_dir_next(list->handle);
  if (!name) return 0;
  size_t n = strnlen(name, os_name_max());
  std::memcpy(list->name, name, n);
  list->name[n] = 0;
  return 1;
}

// The path in host form, for the length of one call.
namespace {
struct host_path {
  char *p;
  explicit host_path(const char *path) : p(path_to_host(path)) {}
  ~host_path() { mem_free(p); }
  host_path(const host_path &) = delete;
  host_path &operator=(const host_path &) = delete;
  operator const char *() const { return p; }
};
}  // namespace

// A copy of path with every `from` made `to`.
static char *with_separator(const char *path, char from, char to) {
  if (!path) return nullptr;
  char *c = copy_of(path, std::strlen(path));
  if (from != to)
    for (char *s = c; *s; s++)
      if (*s == from) *s = to;
  return c;
}

// A host that writes '\\' takes '/' as well, so each direction makes only
// its own separator: a host path written with '/' keeps it.
char *path_to_host(const char *path) { return with_separator(path, '/', os_separator()); }

char *path_from_host(const char *path) { return with_separator(path, os_separator(), '/'); }

int path_absolute(const char *path) { return os_path_absolute(path) ? 1 : 0; }

char *path_join(const char *folder, const char *name) {
  if (!folder) folder = "";
  if (!name) name = "";
  size_t nf = std::strlen(folder), nn = std::strlen(name);
  int slash = nf > 0 && folder[nf - 1] != '/';
  char *p = static_cast<char *>(mem_alloc(static_cast<long long>(nf + slash + nn + 1)));
  std::memcpy(p, folder, nf);
  if (slash) p[nf] = '/';
  std::memcpy(p + nf + slash, name, nn + 1);
  path_normalise(p);
  return p;
}

// Removes n characters at s, moving the rest (with its 0) down.
static void cut(char *s, size_t n) { std::memmove(s, s + n, std::strlen(s + n) + 1); }

void path_normalise(char *path) {
  if (!path) return;
  for (char *s; (s = std::strstr(path, "//"));) cut(s, 1);
  for (char *s; (s = std::strstr(path, "/./"));) cut(s, 2);
  while (std::strncmp(path, "./", 2) == 0) cut(path, 2);
  while (std::strncmp(path, "/../", 4) == 0) cut(path, 3);
  char *start = path;
  for (;;) {
    // A ".." at the working start (a leading one, or one that folding has
    // brought there) names no folder: it stays and the start moves past it.
    if (std::strncmp(start, "../", 3) == 0) {
      start += 3;
      continue;
    }
    char *slash = std::strchr(start, '/');
    if (!slash) break;
    if (std::strncmp(slash, "/../", 4) == 0) {
      cut(start, static_cast<size_t>(slash + 4 - start));
    } else {
      start = slash + 1;
    }
  }
}

const char *path_last(const char *path) {
  if (!path) return nullptr;
  const char *slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

char *dir_current() {
  std::string here;
  if (!os_current_dir(&here)) return nullptr;
  const char sep = os_separator();
  if (here.empty() || here.back() != sep) here += sep;
  char *host = copy_of(here.data(), here.size());
  char *path = path_from_host(host);
  mem_free(host);
  return path;
}

int dir_change(const char *path) { return path && os_change_dir(host_path(path)); }

char *dir_temp() {
  char *p = path_from_host(os_temp_dir().c_str());
  size_t n = std::strlen(p);
  while (n > 1 && p[n - 1] == '/') p[--n] = 0;
  return p;
}

FILE *file_open(const char *path, const char *mode) {
  if (!path || !mode) return nullptr;
  return os_fopen(host_path(path), mode);
}

int file_close(FILE *stream) { return stream && std::fclose(stream) == 0; }

int file_delete(const char *path) { return path && os_remove(host_path(path)); }

int file_rename(const char *old_path, const char *new_path) {
  return old_path && new_path && os_rename(host_path(old_path), host_path(new_path));
}

int dir_rename(const char *old_path, const char *new_path) { return file_rename(old_path, new_path); }

int file_type(const char *path) {
  os_file_info st;
  if (!path || !os_stat(host_path(path), &st)) return 0;
  int bits = FILE_EXISTS;
  bits |= st.folder ? FILE_FOLDER : FILE_PLAIN;
  if (st.writable) bits |= FILE_WRITABLE;
  if (st.runnable) bits |= FILE_RUNNABLE;
  return bits;
}

int file_size(const char *path) {
  os_file_info st;
  if (!path || !os_stat_opened(host_path(path), &st)) return -1;
  // A folder has no size of its own to read.
  return !st.folder && st.size >= 0 && st.size <= INT_MAX ? static_cast<int>(st.size) : -1;
}

int file_time(const char *path) {
  os_file_info st;
  if (!path || !os_stat_opened(host_path(path), &st)) return -1;
  return st.mtime >= 0 && st.mtime <= INT_MAX ? static_cast<int>(st.mtime) : -1;
}

int dir_make(const char *path) { return path && os_make_dir(host_path(path)); }

int dir_remove(const char *path) { return path && os_remove_dir(host_path(path)); }

FILE *file_open_regular(const char *path) { return path ? os_open_regular(host_path(path)) : nullptr; }

FILE *file_create_new(const char *path) { return path ? os_create_new(host_path(path)) : nullptr; }

int file_sync(FILE *stream) { return os_sync(stream) ? 1 : 0; }

int file_replace(const char *old_path, const char *new_path) {
  return old_path && new_path && os_replace(host_path(old_path), host_path(new_path));
}

DirList *dir_open(const char *path) {
  if (!path) return nullptr;
  os_dir *d = os_dir_open(host_path(path));
  if (!d) return nullptr;
  DirList *list = static_cast<DirList *>(mem_alloc_zero(sizeof(DirList)));
  list->handle = d;
  list->name = static_cast<char *>(mem_alloc(static_cast<long long>(os_name_max()) + 1));
  list->first_pending = read_entry(list);
  return list;
}

const char *dir_next(DirList *list) {
  if (!list) return nullptr;
  if (list->first_pending) {
    list->first_pending = 0;
    return list->name;
  }
  return read_entry(list) ? list->name : nullptr;
}

int dir_close(DirList *list) {
  if (!list || !os_dir_close(list->handle)) return 0;
  mem_free(list->name);
  mem_free(list);
  return 1;
}
