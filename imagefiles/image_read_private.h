// What the picture readers share.
#pragma once
#include "image_read.h"

// 1 when a picture of width x height may be read: both above 0 and the
// product within the pixel limit.
int reader_size_ok(long width, long height);
// height rows of width bytes (depth 8) or Colours (depth 32) in the reader;
// bytes_per_row overrides the width of 8-bit rows when above 0. The rows
// are zeroed unless zeroed is 0, for a reader that writes every pixel of
// every row before anyone can look at them.
void reader_alloc_rows(ImageReader *reader, long bytes_per_row, int zeroed = 1);
// 1 when a hook watches the rows while they are read.
inline int reader_watches_rows(const ImageReader *reader) { return reader->on_progress || reader->on_row; }
// The hook's answer; a missing hook agrees.
inline int reader_check(ImageReader *reader, ImageReaderCheckFn hook) { return hook ? hook(reader) : 1; }
// Calls on_progress, then on_row; 0 when either refuses.
inline int reader_row_done(ImageReader *reader) {
  return reader_check(reader, reader->on_progress) && reader_check(reader, reader->on_row);
}
