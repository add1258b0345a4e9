// Files and folders on a POSIX host. Here the host already writes paths with
// '/', so the toolkit form and the host form are the same string and the
// operations hand paths to the host as they come.
#include "file.h"

#include "mem.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

struct DirList {
  int first_pending;  // 1 while the entry read by dir_open is not handed out
  DIR *handle;
  char name[NAME_MAX + 1];  // the current entry's name
};

static char *copy_of(const char *s, size_t n) {
  char *c = static_cast<char *>(mem_alloc(static_cast<long>(n) + 1));
  std::memcpy(c, s, n);
  c[n] = 0;
  return c;
}

// Copies the name of the entry read last into the list; 0 at the end.
static int read_entry(DirList *list) {
  struct dirent *e = readdir(list->handle);
  if (!e) return 0;
  size_t n = strnlen(e->d_name, NAME_MAX);
  std::memcpy(list->name, e->d_name, n);
  list->name[n] = 0;
  return 1;
}

// Runs f on an open read-only descriptor of path with its status; -1 when
// the file cannot be opened or its status read.
template <class F> static int with_status(const char *path, F f) {
  if (!path) return -1;
  // Non-blocking, so that a pipe without a writer cannot hold the caller.
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st;
  int result = fstat(fd, &st) == 0 ? f(st) : -1;
  close(fd);
  return result;
}

char *path_to_host(const char *path) { return path ? copy_of(path, std::strlen(path)) : nullptr; }

char *path_from_host(const char *path) { return path_to_host(path); }

char *path_join(const char *folder, const char *name) {
  if (!folder) folder = "";
  if (!name) name = "";
  size_t nf = std::strlen(folder), nn = std::strlen(name);
  int slash = nf > 0 && folder[nf - 1] != '/';
  char *p = static_cast<char *>(mem_alloc(static_cast<long>(nf + slash + nn + 1)));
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
  size_t size = 512;
  char *buf = static_cast<char *>(mem_alloc(static_cast<long>(size)));
  while (!getcwd(buf, size - 1)) {
    // The host does not say how long the name is: grow until it fits.
    if (errno != ERANGE || size > (1u << 20)) {
      mem_free(buf);
      return nullptr;
    }
    size *= 2;
    buf = static_cast<char *>(mem_realloc(buf, static_cast<long>(size)));
  }
  size_t n = std::strlen(buf);
  if (n == 0 || buf[n - 1] != '/') {
    buf[n] = '/';
    buf[n + 1] = 0;
  }
  return buf;
}

int dir_change(const char *path) { return path && chdir(path) == 0; }

FILE *file_open(const char *path, const char *mode) {
  if (!path || !mode) return nullptr;
  return std::fopen(path, mode);
}

int file_close(FILE *stream) { return stream && std::fclose(stream) == 0; }

int file_delete(const char *path) { return path && unlink(path) == 0; }

int file_rename(const char *old_path, const char *new_path) {
  return old_path && new_path && std::rename(old_path, new_path) == 0;
}

int dir_rename(const char *old_path, const char *new_path) { return file_rename(old_path, new_path); }

int file_type(const char *path) {
  struct stat st;
  if (!path || stat(path, &st) != 0) return 0;
  int bits = FILE_EXISTS;
  bool folder = S_ISDIR(st.st_mode);
  bits |= folder ? FILE_FOLDER : FILE_PLAIN;
  if (access(path, W_OK) == 0) bits |= FILE_WRITABLE;
  if (!folder && access(path, X_OK) == 0) bits |= FILE_RUNNABLE;
  return bits;
}

int file_size(const char *path) {
  // A folder has no size of its own to read.
  return with_status(path, [](const struct stat &st) {
    return !S_ISDIR(st.st_mode) && st.st_size >= 0 && st.st_size <= INT_MAX ? static_cast<int>(st.st_size) : -1;
  });
}

int file_time(const char *path) {
  return with_status(path, [](const struct stat &st) {
    return st.st_mtime >= 0 && st.st_mtime <= INT_MAX ? static_cast<int>(st.st_mtime) : -1;
  });
}

int dir_make(const char *path) { return path && mkdir(path, 0777) == 0; }

int dir_remove(const char *path) { return path && rmdir(path) == 0; }

DirList *dir_open(const char *path) {
  if (!path) return nullptr;
  DIR *d = opendir(*path ? path : ".");
  if (!d) return nullptr;
  DirList *list = static_cast<DirList *>(mem_alloc_zero(sizeof(DirList)));
  list->handle = d;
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
  if (!list || closedir(list->handle) != 0) return 0;
  mem_free(list);
  return 1;
}
