// The help file reader.
#include "helpdoc.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "mem.h"
#include "utf8.h"

namespace {

// A topic under construction: its strings grow freely while lines arrive, and helpdoc_parse cuts
// keyword and title to their fixed sizes only when it copies them out.
struct Draft {
  std::string keyword, title, text;
  bool paragraph_open = false;  // the last line may be continued
  bool pending_break = false;   // an empty line came since the last text
};

// out must have room for max + 1 bytes, as the zero goes after the last byte copied.
void copy_bounded(char *out, const std::string &in, size_t max) {
  size_t n = in.size() < max ? in.size() : max;
  std::memcpy(out, in.data(), n);
  out[n] = 0;
}

std::string trimmed(const std::string &s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) a++;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) b--;
  return s.substr(a, b - a);
}

// Adds one line of a topic's text to its draft.
void add_line(Draft &d, const std::string &raw) {
  std::string line = trimmed(raw);
  if (line.empty()) {
    d.paragraph_open = false;
    // Empty lines before any text leave no break, and several in a row count as one.
    d.pending_break = !d.text.empty();
    return;
  }
  // The line is already trimmed, so a dash with nothing after it is plain text.
  bool item = line.size() >= 2 && line[0] == '-' && line[1] == ' ';
  if (!item && d.paragraph_open) {
    d.text += " " + line;
    return;
  }
  if (!d.text.empty()) d.text += d.pending_break ? "\n\n" : "\n";
  d.text += item ? "\u2022 " + trimmed(line.substr(2)) : line;
  // An item is never continued: the next line of text starts on a line of its own.
  d.paragraph_open = !item;
  d.pending_break = false;
}

}  // namespace

HelpDoc *helpdoc_parse(const char *text, long length) {
  if (!text || length <= 0) return nullptr;
  std::vector<Draft> drafts;
  long pos = 0;
  // The limit may be passed by one: the heading of topic 201 ends the loop, so topic 200 still
  // gets all its text, and the resize below drops the extra one.
  while (pos < length && int(drafts.size()) <= HELPDOC_MAX_TOPICS) {
    long end = pos;
    while (end < length && text[end] != '\n') end++;
    std::string line(text + pos, size_t(end - pos));
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Skipped before add_line sees it, so a comment inside a paragraph does not split it.
    if (!line.empty() && line[0] == ';') continue;
    // k ends just past the keyword: "#fire-1 Aim" stops at 7, giving "fire-1" and the title "Aim";
    // "# Aim" leaves k at 1.
    size_t k = 1;
    while (!line.empty() && line[0] == '#' && k < line.size() &&
           (std::isalnum(static_cast<unsigned char>(line[k])) || line[k] == '_' || line[k] == '-'))
      k++;
    if (k > 1) {  // a '#' without a keyword is plain text
      Draft d;
      d.keyword = line.substr(1, k - 1);
      d.title = trimmed(line.substr(k));
      if (d.title.empty()) d.title = d.keyword;
      drafts.push_back(d);
      continue;
    }
    // Text ahead of the first topic is dropped.
    if (!drafts.empty()) add_line(drafts.back(), line);
  }
  if (int(drafts.size()) > HELPDOC_MAX_TOPICS) drafts.resize(HELPDOC_MAX_TOPICS);
  if (drafts.empty()) return nullptr;
  HelpDoc *doc = static_cast<HelpDoc *>(mem_alloc_zero(sizeof(HelpDoc)));
  doc->topics = static_cast<HelpTopic *>(mem_alloc_zero(int64_t(drafts.size()) * int64_t(sizeof(HelpTopic))));
  doc->count = int(drafts.size());
  for (int i = 0; i < doc->count; i++) {
    HelpTopic &t = doc->topics[i];
    copy_bounded(t.keyword, drafts[i].keyword, HELPDOC_KEYWORD_MAX);
    copy_bounded(t.title, drafts[i].title, HELPDOC_TITLE_MAX);
    t.text = string_copy(drafts[i].text.c_str());
  }
  return doc;
}

HelpDoc *helpdoc_read(const char *path) {
  if (!path) return nullptr;
  FILE *f = std::fopen(path, "rb");
  if (!f) return nullptr;
  std::vector<char> bytes;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
    bytes.insert(bytes.end(), buffer, buffer + n);
    // Stops reading once over the limit, so a huge file is not loaded whole; the same test after
    // fclose refuses it.
    if (long(bytes.size()) > HELPDOC_MAX_BYTES) break;
  }
  std::fclose(f);
  if (long(bytes.size()) > HELPDOC_MAX_BYTES) return nullptr;
  return helpdoc_parse(bytes.data(), long(bytes.size()));
}

// When topics share a keyword, the first in the file is found.
int helpdoc_find(const HelpDoc *doc, const char *keyword) {
  if (!doc || !keyword) return -1;
  for (int i = 0; i < doc->count; i++)
    if (strcasecmp(doc->topics[i].keyword, keyword) == 0) return i;
  return -1;
}

void helpdoc_free(HelpDoc *doc) {
  if (!doc) return;
  // The texts go first, since they are reached through the topics array.
  for (int i = 0; i < doc->count; i++) string_free(doc->topics[i].text);
  mem_free(doc->topics);
  mem_free(doc);
}
