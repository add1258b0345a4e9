// The operating system's services on a POSIX system (Linux, and the web
// build's emulated one).
#include "os.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Thin wrappers turn each call of the interface into one or a few POSIX calls and report failure
// as false, null or an empty string. Most keep no state: what is shared is a table of started
// child processes, filled by os_spawn and cleared by the SIGCHLD handler, by os_reap and by the
// next os_spawn. The huge page size is found once and sets the alignment and rounding of
// os_map_huge, whose result goes back through os_unmap with the length it reported. The
// environment declared here is what os_spawn merges its own entries into.
extern char **environ;

namespace {

// Joins both parts into one count: 2 s and 5 ns give 2000000005. Signed 64 bits cover about 292
// years either side of 1970.
int64_t ns_of(const timespec &t) { return int64_t(t.tv_sec) * 1000000000 + int64_t(t.tv_nsec); }

// Leaves writable and runnable alone, since the mode bits don't tell whether this process has the
// right; os_stat asks access() for them.
void fill_info(const struct stat &st, os_file_info *out) {
  out->folder = S_ISDIR(st.st_mode);
  out->regular = S_ISREG(st.st_mode);
  out->size = int64_t(st.st_size);
  out->mtime = int64_t(st.st_mtim.tv_sec);
  out->device = uint64_t(st.st_dev);
  out->node = uint64_t(st.st_ino);
  out->mtime_ns = ns_of(st.st_mtim);
  out->ctime_ns = ns_of(st.st_ctim);
}

// The programs started (the help viewer): reaped as soon as they end, from
// the SIGCHLD handler, so none stays a zombie while the game runs on. Only
// these are waited for; a child the program makes itself another way is
// left to its maker.
constexpr int kMaxChildren = 32;
// A slot holds a running child's process id, 0 when free. The handler may interrupt normal code at
// any point, so the slots have the type that is read and written whole with respect to signals.
volatile sig_atomic_t children[kMaxChildren];

void reap_children() {
  // waitpid may set errno, and as this also runs inside the signal handler, the interrupted code
  // would otherwise see its own errno change.
  const int saved = errno;
  for (volatile sig_atomic_t &c : children) {
    pid_t pid = pid_t(c);
    int status = 0;
    // WNOHANG makes waitpid return 0 for a child still running, which keeps its slot. The child's
    // id (it ended) and -1 (no such child any more) both free the slot.
    if (pid > 0 && waitpid(pid, &status, WNOHANG) != 0) c = 0;
  }
  errno = saved;
}

void on_child_ended(int) { reap_children(); }

[[maybe_unused]] void watch_children() {  // unused on the web, which starts no programs
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction sa {};
  sa.sa_handler = on_child_ended;
  sigemptyset(&sa.sa_mask);
  // SA_RESTART resumes many system calls the signal interrupts, though not nanosleep, hence the
  // loop in os_sleep_ms. SA_NOCLDSTOP leaves out children that are merely stopped.
  sa.sa_flags = SA_RESTART | SA_NOCLDSTOP;
  sigaction(SIGCHLD, &sa, nullptr);
}

}  // namespace

char os_separator() { return '/'; }

bool os_path_absolute(const char *path) { return path && path[0] == '/'; }

size_t os_name_max() { return NAME_MAX; }

bool os_stat(const char *path, os_file_info *out) {
  struct stat st;
  // On failure out keeps its old contents; it is reset once the status is known.
  if (!path || stat(path, &st) != 0) return false;
  *out = os_file_info{};
  fill_info(st, out);
  out->writable = access(path, W_OK) == 0;
  // On a folder X_OK means it may be searched, not run, so folders are left out.
  out->runnable = !out->folder && access(path, X_OK) == 0;
  return true;
}

// Opening first ties the answer to one file even if the name is changed meanwhile. The rights are
// not asked for here, so writable and runnable stay false.
bool os_stat_opened(const char *path, os_file_info *out) {
  if (!path) return false;
  // Non-blocking, so that a pipe without a writer cannot hold the caller.
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0;
  close(fd);
  if (!ok) return false;
  *out = os_file_info{};
  fill_info(st, out);
  return true;
}

// The size is what the system has so far; bytes still in the stream's buffer are not counted.
bool os_stat_stream(FILE *f, os_file_info *out) {
  struct stat st;
  if (!f || fstat(fileno(f), &st) != 0) return false;
  *out = os_file_info{};
  fill_info(st, out);
  return true;
}

FILE *os_fopen(const char *path, const char *mode) { return path && mode ? std::fopen(path, mode) : nullptr; }

FILE *os_open_regular(const char *path) {
  // The name is looked at before opening, so that nothing else is ever
  // opened, and the opened file again, in case the name changed meanwhile.
  struct stat st;
  if (!path || stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  // Clearing the flags with F_SETFL drops O_NONBLOCK, needed just for the open; the access mode is
  // unaffected.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fcntl(fd, F_SETFL, 0) != 0) {
    close(fd);
    return nullptr;
  }
  FILE *f = fdopen(fd, "r");
  // Until fdopen succeeds the descriptor belongs to this function; afterwards fclose on the stream
  // closes it.
  if (!f) close(fd);
  return f;
}

FILE *os_create_new(const char *path) {
  if (!path) return nullptr;
  // O_EXCL makes the check for an existing file and its creation one step, so two programs cannot
  // both create it. The umask narrows the 0666.
  int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  FILE *f = fdopen(fd, "wb");
  if (!f) close(fd);
  return f;
}

// The order matters: fsync covers what the system already holds, so the stream's buffer has to
// reach it first.
bool os_sync(FILE *f) { return f && std::fflush(f) == 0 && fsync(fileno(f)) == 0; }

// rename swaps the name in one step, but fails when the two paths lie on different file systems,
// so the new file belongs beside the one it replaces.
bool os_replace(const char *from_path, const char *to_path) {
  return from_path && to_path && std::rename(from_path, to_path) == 0;
}

bool os_rename(const char *from_path, const char *to_path) {
  return from_path && to_path && std::rename(from_path, to_path) == 0;
}

bool os_remove(const char *path) { return path && unlink(path) == 0; }

std::string os_temp_dir() {
  const char *tmp = std::getenv("TMPDIR");
  return tmp && tmp[0] == '/' ? tmp : "/tmp";
}

FILE *os_temp_stream() { return std::tmpfile(); }

bool os_make_dir(const char *path) { return path && mkdir(path, 0777) == 0; }

bool os_remove_dir(const char *path) { return path && rmdir(path) == 0; }

bool os_current_dir(std::string *out) {
  std::string buf(512, '\0');
  while (!getcwd(buf.data(), buf.size())) {
    // The system does not say how long the name is: grow until it fits.
    if (errno != ERANGE || buf.size() > (size_t(1) << 20)) return false;
    buf.resize(buf.size() * 2);
  }
  // Cuts the zero padding, so that the string's length is the path's length.
  buf.resize(std::strlen(buf.c_str()));
  *out = std::move(buf);
  return true;
}

bool os_change_dir(const char *path) { return path && chdir(path) == 0; }

struct os_dir {
  DIR *handle;
};

os_dir *os_dir_open(const char *path) {
  if (!path) return nullptr;
  DIR *d = opendir(*path ? path : ".");
  if (!d) return nullptr;
  return new os_dir{d};
}

// Null stands for the end and for a read error alike.
const char *os_dir_next(os_dir *d) {
  if (!d) return nullptr;
  struct dirent *e = readdir(d->handle);
  return e ? e->d_name : nullptr;
}

bool os_dir_close(os_dir *d) {
  if (!d || closedir(d->handle) != 0) return false;
  delete d;
  return true;
}

#ifdef __EMSCRIPTEN__
// The program's file as the page or Node names it (Module.thisProgram):
// /proc/self/exe there is the JavaScript engine.
EM_JS(int, web_this_program, (char *buf, int size), {
  return typeof thisProgram === 'string' ? stringToUTF8(thisProgram, buf, size) : 0;
});
#endif

std::vector<std::string> os_arguments(int argc, char **argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc && argv && argv[i]; i++) args.emplace_back(argv[i]);
  return args;
}

std::string os_program_path() {
#ifdef __EMSCRIPTEN__
  char name[PATH_MAX + 1];
  const int length = web_this_program(name, int(sizeof name));
  if (length > 0 && name[0] == '/') return std::string(name, size_t(length));
#endif
  char self[PATH_MAX + 1];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "";
  // readlink adds no terminating zero, so the length has to come from its result.
  return std::string(self, size_t(n));
}

bool os_spawn(const std::vector<std::string> &args, const std::vector<std::string> &env) {
  if (args.empty() || args[0].empty()) return false;
#ifdef __EMSCRIPTEN__
  // A web page starts no programs.
  (void)env;
  return false;
#else
  watch_children();
  // Frees the slots of ended children before a new one is needed.
  reap_children();
  std::vector<char *> argv;
  // The pointers lead into args and env, which outlive the spawn call; the cast merely fits the C
  // signature.
  for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char *> envp;
  for (char **e = environ; e && *e; e++) {
    bool replaced = false;
    // Comparing up to and including the '=' matches whole names: for "LANG=C" five characters are
    // compared, so "LANG=de" is replaced and "LANGUAGE=de" stays.
    for (const std::string &v : env)
      if (std::strncmp(*e, v.c_str(), v.find('=') + 1) == 0) replaced = true;
    if (!replaced) envp.push_back(*e);
  }
  for (const std::string &v : env) envp.push_back(const_cast<char *>(v.c_str()));
  envp.push_back(nullptr);
  // SIGCHLD waits while the slot is taken, so a quick child is not missed.
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGCHLD);
  sigprocmask(SIG_BLOCK, &block, &old);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // The child would otherwise inherit the mask with SIGCHLD blocked; it gets the one in force
  // before.
  posix_spawnattr_setsigmask(&attr, &old);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  // Returns an error number rather than setting errno; 0 means started.
  int failed = posix_spawnp(&pid, argv[0], nullptr, &attr, argv.data(), envp.data());
  posix_spawnattr_destroy(&attr);
  if (!failed)
    for (volatile sig_atomic_t &c : children)
      if (c == 0) {
        c = sig_atomic_t(pid);
        break;
      }
  // A SIGCHLD held back meanwhile is delivered now, when the handler can find the child in its
  // slot.
  sigprocmask(SIG_SETMASK, &old, nullptr);
  return !failed;
#endif
}

void os_reap() { reap_children(); }

uint64_t os_monotonic_us() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // 2 s and 1500999 ns give 2001500; the rest below a microsecond is dropped.
  return uint64_t(ts.tv_sec) * 1000000 + uint64_t(ts.tv_nsec) / 1000;
}

void os_sleep_ms(uint32_t ms) {
  timespec ts{time_t(ms / 1000), long(ms % 1000) * 1000000L};
  // When a signal cuts the sleep short, nanosleep stores the time left in ts, so the next round
  // waits just that and not the whole time again.
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

bool os_local_time(time_t t, struct tm *out) { return localtime_r(&t, out) != nullptr; }

size_t os_huge_page_size() {
  // Worked out on the first call and kept for later ones.
  static const size_t size = [] {
    size_t n = 0;
    if (FILE *f = std::fopen("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size", "r")) {
      unsigned long v = 0;
      if (std::fscanf(f, "%lu", &v) == 1) n = v;
      std::fclose(f);
    }
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    // The size must be a power of two because os_map_huge rounds with masks. With 4 KiB pages, 2
    // MiB passes; an unreadable file leaves 0, which fails the lower bound.
    bool usable = n >= 2 * page && n <= (size_t(4) << 20) && (n & (n - 1)) == 0;
    return usable ? n : size_t(0);
  }();
  return size;
}

void *os_map_huge(size_t bytes, size_t *mapped) {
  const size_t huge = os_huge_page_size();
  // Rounding up and the spare huge page add less than 2 * huge, so neither sum below can overflow.
  if (!huge || bytes > SIZE_MAX - 2 * huge) return nullptr;
  const size_t len = (bytes + huge - 1) & ~(huge - 1);
  // mmap aligns to ordinary pages, so one extra huge page is mapped to leave room for an aligned
  // start. With 2 MiB pages, 3 MiB asked gives len 4 MiB and a 6 MiB mapping; if that begins at
  // 0x300000, start is 0x400000, and 1 MiB is given back at each end.
  void *got = mmap(nullptr, len + huge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (got == MAP_FAILED) return nullptr;
  const uintptr_t at = reinterpret_cast<uintptr_t>(got);
  const uintptr_t start = (at + huge - 1) & ~uintptr_t(huge - 1);
  if (start > at) munmap(got, start - at);
  if (uintptr_t end = start + len; at + len + huge > end) munmap(reinterpret_cast<void *>(end), at + len + huge - end);
#ifdef MADV_HUGEPAGE
  // The result is ignored: if the advice is refused, the memory still works with ordinary pages.
  madvise(reinterpret_cast<void *>(start), len, MADV_HUGEPAGE);
#endif
  *mapped = len;
  return reinterpret_cast<void *>(start);
}

void os_unmap(void *p, size_t mapped) {
  if (p && mapped) munmap(p, mapped);
}
