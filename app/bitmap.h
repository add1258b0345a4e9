// Bitmaps: off-screen pictures held by the host window system, made to match
// a Window, with an optional transparency mask so that a picture with holes
// can be stamped over whatever is already drawn.
#pragma once
#include <cstdint>

#include "geometry.h"

struct Window;
struct Image;
enum class host_picture : uint32_t;

// The host pictures of a Bitmap. The mask is one bit per pixel, 1 where the
// Bitmap is transparent; the colour picture is black wherever the mask is 1.
struct BitmapHost {
  host_picture picture;  // colour picture
  host_picture mask;     // mask picture, or none when the Bitmap is opaque
};

struct Bitmap {
  Window *window;        // the Window the Bitmap is made for
  Rect rect;             // (0, 0, width, height); (0, 0, 0, 0) when made smaller than 1 x 1
  BitmapHost host_part;
};

// A fully transparent Bitmap of width x height: black under an all-set mask.
// A width or height below 1 gives an empty rect over 1 x 1 host pictures.
Bitmap *bitmap_new(Window *window, int32_t width, int32_t height);
// Deletes the mask, the colour picture and the record; none is ignored.
// No Graphics may still be open on it.
void bitmap_del(Bitmap *bitmap);
// The Bitmap's rect.
Rect bitmap_area(const Bitmap *bitmap);
// A Bitmap holding the Image's pixels (8 or 32 bits), with a mask only when
// the Image has transparent pixels (transparency 128 or more).
Bitmap *bitmap_from_image(Window *window, const Image *image);
// The one-bit mask of the Image's transparent pixels; none when the Image is
// not 8 or 32 bits deep or has no transparent pixel.
host_picture bitmap_mask_from_image(const Image *image);
