// The terminal's emulator page: a byte stream with escape sequences goes
// through the terminal emulator, and the rows it makes are shown as text.

#include <string>

#include "demo.h"
#include "yvt-update.h"

namespace {

// A stream that draws a box with the line-drawing set, writes in colour,
// and moves the cursor about.
const char demo_stream[] =
    "\033[2J\033[H"
    "\033(0lqqqqqqqqqqqqqqqqqqqqqqqqqqqqk\033(B\r\n"
    "\033(0x\033(B \033[1mTerminal emulator core\033[0m     \033(0x\033(B\r\n"
    "\033(0x\033(B \033[31mred\033[0m, \033[4munderlined\033[0m, \033[7mreversed\033[0m\033[3;30H\033(0x\033(B\r\n"
    "\033(0mqqqqqqqqqqqqqqqqqqqqqqqqqqqqj\033(B\r\n"
    "\033[6;3Hcursor addressing: row 6, col 3\r\n"
    "erased: XXXXXXXX\033[8D\033[K(gone)\r\n"
    "inserted: ac\033[D\033[@b\r\n";

// The line-drawing glyphs are held at codes 1-31; show them as the box
// characters they stand for.
const char *glyph(unsigned int c) {
  switch (c + 95) {
  case 'j': return "\u2518";
  case 'k': return "\u2510";
  case 'l': return "\u250c";
  case 'm': return "\u2514";
  case 'n': return "\u253c";
  case 'q': return "\u2500";
  case 't': return "\u251c";
  case 'u': return "\u2524";
  case 'v': return "\u2534";
  case 'w': return "\u252c";
  case 'x': return "\u2502";
  default: return "?";
  }
}

std::string screen_text(VtxState *vx) {
  std::string out;
  for (VtScreenLine *l = vx->vt.lines.head; l->next != NULL; l = l->next) {
    std::string row;
    for (int x = 0; x < l->width; x++) {
      unsigned int c = l->cells[x] & 0xFF;
      if (c == 0 || c == 9)
        row += ' ';
      else if (c < 32)
        row += glyph(c);
      else if (c < 128)
        row += static_cast<char>(c);
      else
        row += '?';
    }
    size_t end = row.find_last_not_of(' ');
    out += (end == std::string::npos ? "" : row.substr(0, end + 1)) + "\n";
  }
  out += "cursor at column " + std::to_string(vx->vt.cursor_x) + ", row " + std::to_string(vx->vt.cursor_y);
  return out;
}

}  // namespace

GtkWidget *demo_page_terminal_emulator(void) {
  VtxState *vx = vtx_new(40, 10, NULL);
  vt_parse_vt(&vx->vt, demo_stream, static_cast<int>(sizeof demo_stream - 1));
  std::string text = screen_text(vx);
  vtx_destroy(vx);

  GtkWidget *box = gtk_vbox_new(FALSE, 6);
  gtk_container_set_border_width(GTK_CONTAINER(box), 8);
  gtk_box_pack_start(GTK_BOX(box), gtk_label_new("The emulator's screen after a stream of escape sequences:"), FALSE,
                     FALSE, 0);
  GtkWidget *frame = gtk_frame_new(NULL);
  GtkWidget *screen = gtk_label_new(NULL);
  gchar *markup = g_markup_printf_escaped("<tt>%s</tt>", text.c_str());
  gtk_label_set_markup(GTK_LABEL(screen), markup);
  g_free(markup);
  gtk_misc_set_alignment(GTK_MISC(screen), 0, 0);
  gtk_misc_set_padding(GTK_MISC(screen), 6, 6);
  gtk_container_add(GTK_CONTAINER(frame), screen);
  gtk_box_pack_start(GTK_BOX(box), frame, FALSE, FALSE, 0);
  gtk_widget_show_all(box);
  return box;
}
