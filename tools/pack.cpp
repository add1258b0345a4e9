// krpack: appends a resource archive to a program file. The first member is
// the program itself under "main.exe"; then each given file, named by its
// base name or by NAME in NAME=PATH. A program that already carries an
// archive is packed from its "main.exe" member, so packing twice gives the
// same file.
//
//   krpack [-o OUTPUT] PROGRAM [[NAME=]FILE]...
//
// Without -o the program file is replaced (through a temporary file, so a
// failure leaves it as it was).
#include "archive.h"
#include "file.h"
#include "os.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

struct Member {
  std::string name;
  std::vector<char> bytes;
};

// Reads to the end of the stream, or the first limit bytes; false when the
// stream fails or holds more than limit bytes and all were wanted.
bool read_all(FILE *f, long limit, bool stop_at_limit, std::vector<char> *out) {
  char buf[1 << 16];
  for (;;) {
    long room = limit - static_cast<long>(out->size());
    size_t want = stop_at_limit && room < static_cast<long>(sizeof buf) ? static_cast<size_t>(room) : sizeof buf;
    if (want == 0) break;
    size_t n = std::fread(buf, 1, want, f);
    if (n == 0) break;
    if (static_cast<long>(n) > room) return false;
    out->insert(out->end(), buf, buf + n);
  }
  return !std::ferror(f);
}

bool read_file(const std::string &path, std::vector<char> *out) {
  FILE *f = file_open(path.c_str(), "rb");
  if (!f) return false;
  bool ok = read_all(f, INT_MAX, false, out);
  file_close(f);
  return ok;
}

// The program as it was before packing.
bool read_program(const std::string &path, std::vector<char> *out) {
  if (!archive_present(path.c_str())) return read_file(path, out);
  int length = 0;
  FILE *f = archive_open(path.c_str(), "main.exe", &length);
  if (!f) return false;
  bool ok = read_all(f, length, true, out) && static_cast<long>(out->size()) == length;
  file_close(f);
  return ok;
}

bool write_archive(const std::string &path, const std::vector<Member> &members, std::filesystem::perms mode) {
  std::string dir;
  long total = 0;
  for (const Member &m : members) {
    dir += m.name;
    dir.push_back(0);
    dir += std::to_string(m.bytes.size());
    dir.push_back(0);
    total += static_cast<long>(m.bytes.size()) + 1;
  }
  dir.push_back(0);
  dir += std::to_string(dir.size() - 1);
  dir.push_back(0);
  dir.append(ARCHIVE_TRAILER, ARCHIVE_TRAILER_LENGTH);
  if (total + static_cast<long>(dir.size()) > INT_MAX) {
    std::fprintf(stderr, "krpack: the archive would be 2 GiB or more\n");
    return false;
  }
  std::string tmp = path + ".packing";
  FILE *f = file_open(tmp.c_str(), "wb");
  if (!f) {
    std::perror(tmp.c_str());
    return false;
  }
  bool ok = true;
  for (const Member &m : members) {
    ok = ok && (m.bytes.empty() || std::fwrite(m.bytes.data(), 1, m.bytes.size(), f) == m.bytes.size());
    ok = ok && std::fputc(0, f) == 0;
  }
  ok = ok && std::fwrite(dir.data(), 1, dir.size(), f) == dir.size();
  ok = file_close(f) && ok;
  std::error_code failed;
  if (ok) std::filesystem::permissions(tmp, mode, failed);
  // The program file is replaced in one step, one that is there too.
  ok = ok && !failed && file_replace(tmp.c_str(), path.c_str());
  if (!ok) {
    std::perror(path.c_str());
    file_delete(tmp.c_str());
  }
  return ok;
}

}  // namespace

int main(int argc, char **args) {
  // In UTF-8 on every host: member names are bytes of the directory.
  std::vector<std::string> arguments = os_arguments(argc, args);
  std::vector<char *> pointers;
  for (std::string &a : arguments) pointers.push_back(a.data());
  argc = static_cast<int>(pointers.size());
  char **argv = pointers.data();
  int i = 1;
  std::string output;
  if (i + 1 < argc && std::strcmp(argv[i], "-o") == 0) {
    output = argv[i + 1];
    i += 2;
  }
  if (i >= argc) {
    std::fprintf(stderr, "usage: krpack [-o OUTPUT] PROGRAM [[NAME=]FILE]...\n");
    return 2;
  }
  std::string program = argv[i++];
  if (output.empty()) output = program;

  std::vector<Member> members(1);
  members[0].name = "main.exe";
  if (!read_program(program, &members[0].bytes)) {
    std::fprintf(stderr, "krpack: cannot read the program %s\n", program.c_str());
    return 1;
  }
  for (; i < argc; i++) {
    std::string arg = argv[i];
    size_t eq = arg.find('=');
    Member m;
    std::string path = eq == std::string::npos ? arg : arg.substr(eq + 1);
    m.name = eq == std::string::npos ? path_last(path.c_str()) : arg.substr(0, eq);
    if (m.name.empty() || !read_file(path, &m.bytes)) {
      std::fprintf(stderr, "krpack: cannot read the member %s\n", arg.c_str());
      return 1;
    }
    members.push_back(std::move(m));
  }

  std::error_code unknown;
  std::filesystem::perms mode = std::filesystem::status(program, unknown).permissions();
  if (unknown || mode == std::filesystem::perms::unknown)
    mode = std::filesystem::perms::owner_all | std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
           std::filesystem::perms::others_read | std::filesystem::perms::others_exec;
  return write_archive(output, members, mode) ? 0 : 1;
}
