// Small helpers for the game tests: a private temporary folder and whole-file
// reading and writing.
#pragma once
#include "portable.h"
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// A fresh folder, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir() {
    path_ = test_make_temp_dir("kr-game-test-");
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::string &path() const { return path_; }
  std::string file(const std::string &name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Runs the rest of the scope with dir as the current folder.
class InDir {
 public:
  explicit InDir(const std::string &dir) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~InDir() { std::filesystem::current_path(old_); }

 private:
  std::filesystem::path old_;
};

inline void write_text(const std::string &path, const std::string &text) {
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string read_text(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

#ifdef __linux__
// A FIFO at path for the rest of the scope. Opening a FIFO for reading
// waits for a writer; once the patience has run out the guard keeps opening
// and closing it for writing, so a reader stuck there sees an end of file and
// the test fails instead of hanging.
class FifoGuard {
 public:
  FifoGuard(const std::string &path, std::chrono::milliseconds patience)
      : path_(path), made_(mkfifo(path.c_str(), 0600) == 0) {
    if (!made_) return;
    releaser_ = std::thread([this, patience] {
      auto until = std::chrono::steady_clock::now() + patience;
      while (!done_ && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      while (!done_) {
        int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
  }
  ~FifoGuard() {
    done_ = true;
    if (releaser_.joinable()) releaser_.join();
    if (made_) unlink(path_.c_str());
  }
  bool made() const { return made_; }

 private:
  std::string path_;
  bool made_;
  std::atomic<bool> done_{false};
  std::thread releaser_;
};
#endif

#include "board.h"

#include <cstring>
#include <initializer_list>

// A Board drawn as rows of dump characters (. # x o ~); known comes from a
// second drawing of '0' and '1' when given, else every cell is unseen.
inline Board board_from(std::initializer_list<const char *> terrain,
                        std::initializer_list<const char *> known = {}) {
  static constexpr char codes[] = ".#xo~";
  Board b;
  std::memset(&b, 0, sizeof b);
  b.dmax = static_cast<int>(terrain.size());
  int r = 0;
  for (const char *row : terrain) {
    b.omax = static_cast<int>(std::strlen(row));
    for (int c = 0; row[c]; c++) b.cells[r][c].terrain = static_cast<uint8_t>(std::strchr(codes, row[c]) - codes);
    r++;
  }
  r = 0;
  for (const char *row : known) {
    for (int c = 0; row[c]; c++) b.cells[r][c].known = static_cast<uint8_t>(row[c] - '0');
    r++;
  }
  return b;
}

// The Board's terrain drawn back as rows of dump characters.
inline std::string board_terrain(const Board &b) {
  std::string s;
  for (int r = 0; r < b.dmax; r++) {
    for (int c = 0; c < b.omax; c++) s += board_dump_char(b.cells[r][c].terrain);
    s += '\n';
  }
  return s;
}

// The known flags drawn as rows of digits.
inline std::string board_known(const Board &b) {
  std::string s;
  for (int r = 0; r < b.dmax; r++) {
    for (int c = 0; c < b.omax; c++) s += static_cast<char>('0' + b.cells[r][c].known);
    s += '\n';
  }
  return s;
}

inline TargetList targets_at(std::initializer_list<std::pair<int, int>> cells) {
  TargetList list{};
  for (auto [r, c] : cells) list.targets[list.count++] = Target{r, c, 1, nullptr, nullptr};
  return list;
}
