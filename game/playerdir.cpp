// The player's folder of a game installed in a folder of its own.
#include "playerdir.h"

#include "options.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

const char *const PLAYER_FILES[] = {"sml.map",   "med.map", "lrg.map",  "crunch.wav",
                                     "cheer.wav", "boo.wav", "taps.wav", "help.hlp"};
const int PLAYER_FILE_COUNT = int(sizeof PLAYER_FILES / sizeof PLAYER_FILES[0]);

namespace {

// Going through char8_t makes the path read the bytes as UTF-8 on every host, where a plain char
// string on Windows would be read in the system's code page.
fs::path from_utf8(const char *s) { return fs::path(std::u8string(reinterpret_cast<const char8_t *>(s))); }

std::string utf8(const fs::path &p) {
  std::u8string u = p.u8string();
  return std::string(u.begin(), u.end());
}

// Recording names given relative to where the player started stay there.
const char *whole(const char *name, std::string &keep) {
  // A name not given stays null, and an empty one stays empty instead of turning into the current
  // folder.
  if (!name || !name[0]) return name;
  std::error_code ec;
  fs::path p = fs::absolute(from_utf8(name), ec);
  if (ec) return name;
  // The result points into keep, which must outlive every use of it.
  keep = utf8(p);
  return keep.c_str();
}

}  // namespace

int player_folder_enter(const char *program_path, Options *opts) {
  if (!program_path || !program_path[0]) return 1;
  const char *appdata = std::getenv("APPDATA");
  if (!appdata || !appdata[0]) return 1;
  std::error_code ec;
  const fs::path shared = from_utf8(program_path).parent_path() / "share";
  // Without the share folder the game simply stays in the current folder.
  if (!fs::is_directory(shared, ec)) return 1;
  const fs::path data = from_utf8(appdata) / "Kettlerain";
  // The outcome is judged by the is_directory test that follows, since create_directories also
  // returns false when the folder already exists.
  fs::create_directories(data, ec);
  if (!fs::is_directory(data, ec)) {
    std::fprintf(stderr, "kettlerain: cannot make the data folder %s\n", utf8(data).c_str());
    return 0;
  }
  for (int i = 0; i < PLAYER_FILE_COUNT; i++) {
    const fs::path from = shared / PLAYER_FILES[i], to = data / PLAYER_FILES[i];
    if (fs::exists(to, ec) || !fs::is_regular_file(from, ec)) continue;
    // A failed copy is reported but does not stop the start.
    if (!fs::copy_file(from, to, fs::copy_options::skip_existing, ec) || ec)
      std::fprintf(stderr, "kettlerain: could not copy %s into %s\n", PLAYER_FILES[i], utf8(data).c_str());
  }
  // Static because opts goes on pointing at these strings after the return.
  static std::string record, replay;
  if (opts) {
    opts->record = whole(opts->record, record);
    opts->replay = whole(opts->replay, replay);
  }
  // Must come after the copying and the calls of whole, as relative paths are resolved against the
  // folder the program was started in.
  fs::current_path(data, ec);
  if (ec) {
    std::fprintf(stderr, "kettlerain: cannot write in the data folder %s\n", utf8(data).c_str());
    return 0;
  }
  return 1;
}
