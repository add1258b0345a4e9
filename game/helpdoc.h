// The help file: topics, each found by a keyword, read from a plain text
// file. A line "#keyword Title" starts a topic; the lines after it, up to
// the next topic, are its text. Lines of text run together into paragraphs;
// an empty line ends a paragraph, and a line starting with "- " is an item
// of a list on a line of its own. Lines starting with ';' are comments.
#pragma once
#include <cstdint>

// Files above this size are refused.
constexpr long HELPDOC_MAX_BYTES = 256L * 1024;
constexpr int HELPDOC_MAX_TOPICS = 200;
constexpr int HELPDOC_KEYWORD_MAX = 31;
constexpr int HELPDOC_TITLE_MAX = 79;

struct HelpTopic {
  char keyword[HELPDOC_KEYWORD_MAX + 1];
  char title[HELPDOC_TITLE_MAX + 1];
  char *text;  // paragraphs separated by "\n\n", list items by "\n"; owned
};

struct HelpDoc {
  int count;
  HelpTopic *topics;  // in file order
};

// Reads the help file; none when it cannot be read, is too large or holds
// no topic.
HelpDoc *helpdoc_read(const char *path);
// Parses help text of length bytes; none when it holds no topic.
HelpDoc *helpdoc_parse(const char *text, long length);
// The index of the topic with this keyword (letter case ignored), or -1.
int helpdoc_find(const HelpDoc *doc, const char *keyword);
// Frees the document and its topics; none is ignored.
void helpdoc_free(HelpDoc *doc);
