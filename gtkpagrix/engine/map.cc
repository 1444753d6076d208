// Image maps as the formatter reaches them: a map is made for every named
// MAP element and dropped at its end, as no image uses maps yet.

#include <stdlib.h>

#include "gtk-pagrix.h"
#include "pagrix-debug.h"
#include "pagrix-modules.h"

struct _PagrixImageMap {
  char *name;
};

struct _PagrixImageMap *_PagrixCreateImagemap(const char *name) {
  auto *map =
      static_cast<_PagrixImageMap *>(__wzl_calloc(1, sizeof(_PagrixImageMap), __FILE__, __LINE__));
  map->name = name ? __wzl_strdup(name, __FILE__, __LINE__) : NULL;
  return map;
}

void _PagrixAddAreaToMap(GtkPagrix *, struct _PagrixImageMap *, PagrixObject *) {}

void _PagrixStoreImagemap(GtkPagrix *, struct _PagrixImageMap *map) {
  if (map == NULL) return;
  free(map->name);
  free(map);
}

void _PagrixFreeImagemaps(GtkPagrix *html) { html->image_maps = NULL; }

void _PagrixCheckImagemaps(GtkPagrix *) {}
