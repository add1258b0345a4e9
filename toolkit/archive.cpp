// Reading the resource archive. The file is outside input: every length,
// size and offset in it is checked against the file before it is used, and
// any damage makes the lookup fail.
#include "archive.h"

#include "file.h"
#include "mem.h"

#include <climits>
#include <cstring>
#include <utility>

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

// The offset and size of the first member matching pattern in the directory
// dir of n bytes, whose members must lie in [0, data_end); 0 when there is
// none or any entry is damaged.
int find_member(const char *dir, long n, long data_end, const char *pattern, long *offset, long *size) {
  const char *p = dir, *end = dir + n;
  long at = 0;
  int found = 0;
  while (p < end) {
    Entry e;
    if (!read_entry(p, end, data_end, &e) || e.size > data_end - at) return 0;
    if (!found && archive_match(pattern, e.name)) {
      found = 1;
      *offset = at;
      *size = e.size;
    }
    at += e.size + 1;
    p = e.next;
  }
  return found;
}

// The stream handed out for a member: the archive's file, ending with the
// member's last byte. Positions are those of the file, so a caller finds the
// member where the directory puts it, but reading stops at the member's end
// and no seek goes past it: a damaged or cut member ends early instead of
// running into the next one. (Seeks before the member stay allowed: the
// stream library moves to a block boundary below the target and reads up
// to it.)
struct MemberView {
  FILE *file;
  long end, at;
};

ssize_t member_read(void *cookie, char *buf, size_t n) {
  auto *m = static_cast<MemberView *>(cookie);
  size_t left = static_cast<size_t>(m->end - m->at);
  if (n > left) n = left;
  if (n == 0) return 0;
  if (std::fseek(m->file, m->at, SEEK_SET) != 0) return -1;
  size_t got = std::fread(buf, 1, n, m->file);
  if (got == 0 && std::ferror(m->file)) return -1;
  m->at += static_cast<long>(got);
  return static_cast<ssize_t>(got);
}

int member_seek(void *cookie, off64_t *offset, int whence) {
  auto *m = static_cast<MemberView *>(cookie);
  long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->at : whence == SEEK_END ? m->end : -1;
  if (base < 0 || *offset < -base || *offset > m->end - base) return -1;
  m->at = static_cast<long>(base + *offset);
  *offset = m->at;
  return 0;
}

int member_close(void *cookie) {
  auto *m = static_cast<MemberView *>(cookie);
  int closed = file_close(m->file);
  mem_free(m);
  return closed ? 0 : -1;
}

// The stream over [offset, offset + length) of f, which it takes over;
// none (with f closed) when it cannot be made.
FILE *member_stream(FILE *f, long offset, long length) {
  auto *m = static_cast<MemberView *>(mem_alloc(sizeof(MemberView)));
  *m = MemberView{f, offset + length, offset};
  FILE *stream = fopencookie(m, "rb", cookie_io_functions_t{member_read, nullptr, member_seek, member_close});
  if (!stream) {
    file_close(f);
    mem_free(m);
  }
  return stream;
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
  if (!pattern) return nullptr;
  FILE *f = file_open(path, "rb");
  if (!f) return nullptr;
  long size = stream_length(f);
  long start, end, offset = 0, length = 0;
  int found = 0;
  if (has_trailer(f, size) && find_directory(f, size, &start, &end)) {
    long n = end - start;
    char *dir = static_cast<char *>(mem_alloc(n + 1));
    if (n == 0 || read_at(f, start, dir, static_cast<size_t>(n)))
      found = find_member(dir, n, start, pattern, &offset, &length);
    mem_free(dir);
  }
  if (!found) {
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
