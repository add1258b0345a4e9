// The trace: one line for nearly every step of the game, written to the file
// "log" in the current directory.
#pragma once

// Formats one trace message into "log" and flushes it at once. The file is
// opened (created or truncated) at the first message; when it cannot be
// opened the message is dropped and the next message tries again.
void log_message(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Opens (creates or truncates) the trace file now, in the current folder,
// where it then stays when the program changes folders. 1 when it is open.
int log_open();
// Closes the trace file; the next message opens (and truncates) it anew.
void log_close();
// Zero silences the trace, non-zero turns it back on. The game leaves it on
// for the whole run; tools that play thousands of wars turn it off.
void log_set_enabled(int on);
