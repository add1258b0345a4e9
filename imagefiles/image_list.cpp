// Lists of Images.
#include "image_list.h"

#include "mem.h"

// Lists start zero-filled and grow by one pointer per append; freeing a list frees its images too.
ImageList *image_list_create() { return static_cast<ImageList *>(mem_alloc_zero(sizeof(ImageList))); }

void image_list_add(ImageList *list, Image *image) {
  // On the first append the array is still null from the zero fill.
  list->images = static_cast<Image **>(mem_realloc(list->images, int64_t(list->count + 1) * int64_t(sizeof(Image *))));
  list->images[list->count++] = image;
}

void image_list_free(ImageList *list) {
  if (!list) return;
  for (int i = 0; i < list->count; i++) image_free(list->images[i]);
  mem_free(list->images);
  mem_free(list);
}
