// The JPEG reader's memory manager for libjpeg.
#pragma once

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

// Puts in front of libjpeg's own manager of a just created decompressor one
// whose blocks come from the toolkit's allocator: a request above max_block
// is libjpeg's out-of-memory error, whole-image arrays beyond max_memory
// bytes its no-backing-store error. jpeg_destroy gives back both.
void jpeg_memory_install(j_common_ptr cinfo, size_t max_block, long max_memory);
