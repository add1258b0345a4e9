// Reading the resource archive. The file is outside input: every length,
// size and offset in it is checked against the file before it is used, and
// any damage makes the lookup fail.
#include "archive.h"

#include "file.h"
#include "mem.h"
#include "os.h"

#include <climits>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int trailer_length = ARCHIVE_TRAILER_LENGTH;
// Digits of a number no larger than a file may be here (INT_MAX has 10).
constexpr int max_digits = 18;

// Reads n bytes at offset into buf; 0 when they cannot all be read.
int read_at(FILE *f, long offset, void *buf, size_t n) {
  return std::fseek(f, offset, SEEK_SET) == 0 && std::fread(buf, 1, n, f) == n;
}

// The file's length, or -1 when it cannot be found or is too long for an archive.
long stream_length(FILE *f) {
  if (std::fseek(f, 0, SEEK_END) != 0) return -1;
  long n = std::ftell(f);
  return n >= 0 && n <= INT_MAX ? n : -1;
}

int has_trailer(FILE *f, long size) {
  char tail[trailer_length];
  return size >= trailer_length + 2 && read_at(f, size - trailer_length, tail, trailer_length) &&
         std::memcmp(tail, ARCHIVE_TRAILER, trailer_length) == 0;
}

// Parses the decimal number of digits [p, end) no larger than limit; -1 when
// it is empty, holds anything but digits or exceeds the limit.
long parse_size(const char *p, const char *end, long limit) {
  if (p == end || end - p > max_digits) return -1;
  long v = 0;
  for (; p < end; p++) {
    if (*p < '0' || *p > '9') return -1;
    v = v * 10 + (*p - '0');
    if (v > limit) return -1;
  }
  return v;
}

// The directory's bounds: [*start, *end) holds its D bytes and *end is the
// offset of the 0 that closes it. 0 when the length is damaged.
int find_directory(FILE *f, long size, long *start, long *end) {
  // The digits end just before the separator in front of the trailer.
  long last = size - trailer_length - 2;
  long first = last - max_digits > 0 ? last - max_digits : 0;
  char digits[max_digits + 1];
  size_t n = static_cast<size_t>(last - first + 1);
  if (!read_at(f, first, digits, n)) return 0;
  long i = static_cast<long>(n) - 1;
  while (i >= 0 && digits[i] != 0) i--;
  if (i < 0) return 0;  // no 0 in front of the digits
  long d = parse_size(digits + i + 1, digits + n, size);
  long e = first + i;
  if (d < 0 || d > e) return 0;
  *start = e - d;
  *end = e;
  return 1;
}

// One directory entry: name and size, and where the next one begins.
struct Entry {
  const char *name;
  long size;
  const char *next;
};

// Reads the entry at p in [p, end); 0 when its name or size lacks its 0 or
// the size is not a decimal number no larger than limit.
int read_entry(const char *p, const char *end, long limit, Entry *e) {
  const char *name_end = static_cast<const char *>(std::memchr(p, 0, static_cast<size_t>(end - p)));
  if (!name_end) return 0;
  const char *digits = name_end + 1;
  const char *size_end = static_cast<const char *>(std::memchr(digits, 0, static_cast<size_t>(end - digits)));
  if (!size_end) return 0;
  e->name = p;
  e->size = parse_size(digits, size_end, limit);
  e->next = size_end + 1;
  return e->size >= 0;
}

// A member as the directory gives it.
struct Member {
  std::string name;
  long offset, size;
};

// The members of the directory dir of n bytes, whose members must lie in
// [0, data_end); 0 when any entry is damaged.
int read_members(const char *dir, long n, long data_end, std::vector<Member> *out) {
  const char *p = dir, *end = dir + n;
  long at = 0;
  while (p < end) {
    Entry e;
    if (!read_entry(p, end, data_end, &e) || e.size > data_end - at) return 0;
    out->push_back(Member{std::string(e.name), at, e.size});
    at += e.size + 1;
    p = e.next;
  }
  return 1;
}

// The members of the archive the open file f carries; 0 when it carries
// none or its directory is damaged.
int read_archive(FILE *f, std::vector<Member> *out) {
  long size = stream_length(f);
  long start, end;
  if (!has_trailer(f, size) || !find_directory(f, size, &start, &end)) return 0;
  long n = end - start;
  std::vector<char> dir(static_cast<size_t>(n) + 1);
  if (n > 0 && !read_at(f, start, dir.data(), static_cast<size_t>(n))) return 0;
  return read_members(dir.data(), n, start, out);
}

// The members of a program file read earlier, kept for the few files asked
// about most recently. An entry is used again only while the file is the
// same file with the same size and times, and only when its last change
// was well before it was read: a change made later gives the file a newer
// change time, even on a file system whose clock ticks coarsely.
struct Identity {
  uint64_t dev, ino;
  int64_t size, mtime_ns, ctime_ns;
};

struct CachedArchive {
  std::string path;
  Identity id;
  bool carries;  // the file carries an undamaged archive
  std::vector<Member> members;
  unsigned long used;
};

constexpr size_t cache_slots = 4;
// Directories longer than this are read again at every lookup.
constexpr size_t cache_max_members = 4096;
// How long before it is read a file must have last changed for its members
// to be kept: more than any file system's time step.
constexpr time_t settle_seconds = 2;

std::mutex cache_lock;
std::vector<CachedArchive> cache;
unsigned long cache_clock;

Identity identity_of(const os_file_info &st) { return Identity{st.device, st.node, st.size, st.mtime_ns, st.ctime_ns}; }

bool same_identity(const Identity &a, const Identity &b) {
  return a.dev == b.dev && a.ino == b.ino && a.size == b.size && a.mtime_ns == b.mtime_ns && a.ctime_ns == b.ctime_ns;
}

// The status of a toolkit path's file.
bool status_of(const char *path, os_file_info *st) {
  char *host = path_to_host(path);
  bool ok = os_stat(host, st);
  mem_free(host);
  return ok;
}

CachedArchive *cached(const char *path) {
  for (CachedArchive &c : cache)
    if (c.path == path) return &c;
  return nullptr;
}

// Keeps what was read from the file at path, replacing the entry asked
// about longest ago when every slot is taken.
void remember(const char *path, const Identity &id, bool carries, std::vector<Member> members) {
  CachedArchive *slot = cached(path);
  if (!slot && cache.size() < cache_slots) slot = &cache.emplace_back();
  if (!slot) {
    slot = &cache[0];
    for (CachedArchive &c : cache)
      if (c.used < slot->used) slot = &c;
  }
  *slot = CachedArchive{path, id, carries, std::move(members), ++cache_clock};
}

const Member *first_match(const std::vector<Member> &members, const char *pattern) {
  for (const Member &m : members)
    if (archive_match(pattern, m.name.c_str())) return &m;
  return nullptr;
}

// The stream handed out for a member: a temporary file that holds the
// member's bytes at the positions they have in the archive's file and ends
// with the member's last byte. So a caller finds the member where the
// directory puts it, and a damaged or cut member ends early instead of
// running into the next one: no byte past the member is ever read from
// the archive. (Before the member the copy holds no bytes of the file.)
// Where no temporary file can be made, the archive's own file is handed
// out at the member, and the caller's bound, the length, is the only one.
FILE *member_stream(FILE *f, long offset, long length) {
  if (std::fseek(f, offset, SEEK_SET) != 0) {
    file_close(f);
    return nullptr;
  }
  FILE *copy = os_temp_stream();
  if (!copy) return f;
  bool ok = std::fseek(copy, offset, SEEK_SET) == 0;
  char buf[65536];
  for (long left = length; ok && left > 0;) {
    size_t want = left < long(sizeof buf) ? size_t(left) : sizeof buf;
    size_t got = std::fread(buf, 1, want, f);
    ok = std::fwrite(buf, 1, got, copy) == got;
    if (got < want) break;
    left -= long(got);
  }
  file_close(f);
  if (!ok || std::fflush(copy) != 0 || std::fseek(copy, offset, SEEK_SET) != 0) {
    std::fclose(copy);
    return nullptr;
  }
  return copy;
}

// Bytes of UTF-8 sequences: a lead byte 11xxxxxx and the continuation
// bytes 10xxxxxx that follow it.
bool is_lead(char c) { return static_cast<unsigned char>(c) >= 0xC0; }
bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

int archive_present(const char *path) {
  FILE *f = file_open(path, "rb");
  if (!f) return 0;
  int present = has_trailer(f, stream_length(f));
  file_close(f);
  return present;
}

FILE *archive_open(const char *path, const char *pattern, int *length_out) {
  if (length_out) *length_out = 0;
  if (!pattern || !path) return nullptr;
  std::lock_guard<std::mutex> hold(cache_lock);
  os_file_info st;
  CachedArchive *c = cached(path);
  FILE *f = nullptr;
  if (c && status_of(path, &st) && same_identity(c->id, identity_of(st))) {
    c->used = ++cache_clock;
    const Member *m = c->carries ? first_match(c->members, pattern) : nullptr;
    if (!m) return nullptr;
    // The file may have changed since it was looked at: the member is taken
    // only from the file the entry describes.
    f = file_open(path, "rb");
    if (!f) return nullptr;
    if (os_stat_stream(f, &st) && same_identity(c->id, identity_of(st))) {
      FILE *member = member_stream(f, m->offset, m->size);
      if (member && length_out) *length_out = static_cast<int>(m->size);
      return member;
    }
  }
  if (!f) f = file_open(path, "rb");
  if (!f) return nullptr;
  const time_t read_at_time = std::time(nullptr);
  const bool known = os_stat_stream(f, &st);
  std::vector<Member> members;
  const bool carries = read_archive(f, &members);
  if (!carries) members.clear();
  const Member *m = first_match(members, pattern);
  const long offset = m ? m->offset : 0, length = m ? m->size : 0;
  if (known && st.ctime_ns / 1000000000 + settle_seconds < read_at_time && members.size() <= cache_max_members)
    remember(path, identity_of(st), carries, std::move(members));
  if (!m) {
    file_close(f);
    return nullptr;
  }
  FILE *member = member_stream(f, offset, length);
  if (member && length_out) *length_out = static_cast<int>(length);
  return member;
}

int archive_match(const char *pattern, const char *name) {
  if (!pattern || !name) return 0;
  // The shapes lookups use: a plain name, and "*" before a plain tail.
  const char *plain = pattern[0] == '*' ? pattern + 1 : pattern;
  if (!std::strpbrk(plain, "*?")) {
    if (plain == pattern) return std::strcmp(pattern, name) == 0;
    size_t tail = std::strlen(plain), len = std::strlen(name);
    return len >= tail && std::memcmp(name + len - tail, plain, tail) == 0;
  }
  // The name is walked once, keeping the set of pattern positions that match
  // the name so far: at[k] when the first k pattern bytes match. A '?' on a
  // lead byte 11xxxxxx takes the continuation bytes after it as well, so
  // what it matches is held in after_lead until the sequence ends; a '?' on
  // any other byte, a stray continuation byte too, takes that byte alone.
  size_t n = std::strlen(pattern) + 1;
  char small[3 * 64];
  char *sets = n <= 64 ? small : static_cast<char *>(mem_alloc(static_cast<long>(3 * n)));
  std::memset(sets, 0, 3 * n);
  char *at = sets, *next = sets + n, *after_lead = sets + 2 * n;
  at[0] = 1;
  bool in_sequence = false;
  for (const char *s = name;; s++) {
    if (in_sequence && !is_continuation(*s)) {
      for (size_t k = 0; k < n; k++) at[k] |= after_lead[k];
      in_sequence = false;
    }
    // A '*' may match nothing.
    for (size_t k = 0; k + 1 < n; k++)
      if (at[k] && pattern[k] == '*') at[k + 1] = 1;
    if (*s == 0) break;
    if (is_lead(*s)) {
      std::memset(after_lead, 0, n);
      in_sequence = true;
    }
    std::memset(next, 0, n);
    for (size_t k = 0; k + 1 < n; k++) {
      if (!at[k]) continue;
      if (pattern[k] == '*')
        next[k] = 1;
      else if (pattern[k] == '?')
        (is_lead(*s) ? after_lead : next)[k + 1] = 1;
      else if (pattern[k] == *s)
        next[k + 1] = 1;
    }
    std::swap(at, next);
  }
  int match = at[n - 1];
  if (sets != small) mem_free(sets);
  return match;
}
