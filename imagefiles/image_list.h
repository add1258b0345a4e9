// A list of Images owned by the list.
#pragma once
#include <cstdint>

#include "image.h"

struct ImageList {
  int count;
  Image **images;
};

// An empty list.
ImageList *image_list_create();
// Appends the image; the list owns it from now on.
void image_list_add(ImageList *list, Image *image);
// Frees every Image, the array and the list; none is ignored.
void image_list_free(ImageList *list);
