// Feeds a byte file to the terminal emulator in 4096-byte chunks, as the
// widget reads them from the pty, and prints the screen: one line per row
// with trailing blanks trimmed, then the cursor, then (with -a) the
// attribute words of each row's cells.
//
//   yvt-feed [-c COLUMNS] [-r ROWS] [-a] [FILE]    (standard input without FILE)
//
// Bytes below 32 and from 127 up in the rows are written \xNN.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "screen-text.h"
#include "yvt-update.h"

static int usage() {
  fprintf(stderr, "usage: yvt-feed [-c COLUMNS] [-r ROWS] [-a] [FILE]\n");
  return 2;
}

static bool parse_size(const char *text, int *out) {
  char *end = NULL;
  long v = strtol(text, &end, 10);
  if (end == text || *end != 0 || v < 1 || v > 1000) return false;
  *out = static_cast<int>(v);
  return true;
}

int main(int argc, char **argv) {
  int cols = 80, rows = 24;
  bool attrs = false;
  const char *path = NULL;
  for (int i = 1; i < argc; i++) {
    if ((!strcmp(argv[i], "-c") || !strcmp(argv[i], "-r")) && i + 1 < argc) {
      if (!parse_size(argv[i + 1], argv[i][1] == 'c' ? &cols : &rows)) return usage();
      i++;
    } else if (!strcmp(argv[i], "-a")) {
      attrs = true;
    } else if (argv[i][0] == '-' && argv[i][1] != 0) {
      return usage();
    } else if (path == NULL) {
      path = argv[i];
    } else {
      return usage();
    }
  }

  FILE *in = stdin;
  if (path != NULL && strcmp(path, "-") != 0) {
    in = fopen(path, "rb");
    if (in == NULL) {
      fprintf(stderr, "yvt-feed: cannot open %s\n", path);
      return 1;
    }
  }

  VtxState *vx = vtx_new(cols, rows, NULL);
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, in)) > 0) {
    vt_parse_vt(&vx->vt, buf, static_cast<int>(n));
    vt_update(vx, 0);
  }
  bool failed = ferror(in) != 0;
  if (in != stdin) fclose(in);
  if (failed) {
    fprintf(stderr, "yvt-feed: read error\n");
    vtx_destroy(vx);
    return 1;
  }

  for (VtScreenLine *l = vx->vt.lines.head; l->next != NULL; l = l->next)
    printf("%s\n", yvt_test::line_text(l, true).c_str());
  printf("cursor %d %d\n", vx->vt.cursor_x, vx->vt.cursor_y);
  if (attrs) {
    int row = 0;
    for (VtScreenLine *l = vx->vt.lines.head; l->next != NULL; l = l->next, row++) {
      printf("attr %d:", row);
      for (int x = 0; x < l->width; x++)
        printf(" %08x", static_cast<unsigned int>(l->cells[x] & 0xFFFF0000u));
      printf("\n");
    }
  }
  vtx_destroy(vx);
  return 0;
}
