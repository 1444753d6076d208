// The HTML frames page: a frameset document of three frames, a title bar
// across the top, an index on the left and a page on the right. The
// widget asks for each frame's document through "frame"; a link of the
// index names the "page" frame as its target, and following it loads the
// chosen page there.

#include <string.h>

#include <string>

#include "demo.h"
#include "gtk-pagrix.h"
#include "pagrix-frames.h"

namespace {

const char frameset[] =
    "<html><head><title>Garden notebook in frames</title></head>\n"
    "<frameset rows=\"80,*\">\n"
    "  <frame name=title src=title.html scrolling=no>\n"
    "  <frameset cols=\"30%,*\">\n"
    "    <frame name=index src=index.html>\n"
    "    <frame name=page src=sowing.html>\n"
    "  </frameset>\n"
    "</frameset></html>\n";

struct Document {
  const char *src;
  const char *text;
};

const Document documents[] = {
    {"title.html", "<body bgcolor=\"#305030\" text=white><h2>The garden notebook</h2></body>"},
    {"index.html",
     "<body bgcolor=\"#eef4ee\"><h3>Contents</h3><ul>"
     "<li><a href=sowing.html target=page>Sowing</a>"
     "<li><a href=beds.html target=page>The beds</a>"
     "<li><a href=weather.html target=page>Weather</a></ul></body>"},
    {"sowing.html",
     "<body bgcolor=white><h2>Sowing</h2><p>Most seeds want warm soil more than warm air: "
     "sow broad beans in autumn, peas and lettuce as soon as the ground can be worked.</body>"},
    {"beds.html",
     "<body bgcolor=white><h2>The beds</h2><ol><li>Potatoes<li>Legumes<li>Brassicas"
     "<li>Roots and onions</ol><p>Four beds in rotation keep the soil in heart.</body>"},
    {"weather.html",
     "<body bgcolor=white><h2>Weather</h2><p>Note the first and last frosts and the wettest "
     "weeks; after a few years the notes show the garden's own calendar.</body>"},
};

const char *document_of(const char *src) {
  for (const Document &d : documents)
    if (src && strcmp(d.src, src) == 0) return d.text;
  return "<body><p>No such page.</body>";
}

void follow(GtkPagrix *child, PagrixAnchorCallbackInfo *info, gpointer frameset_widget) {
  GtkWidget *target = info->target ? PagrixFrameGetChild(GTK_WIDGET(frameset_widget), info->target)
                                   : GTK_WIDGET(child);
  if (target) gtk_pagrix_source(GTK_PAGRIX(target), document_of(info->href));
}

void frame_event(GtkPagrix *html, PagrixFrameCallbackInfo *info, gpointer) {
  // Each frame's child gets its document once it exists; the index's
  // links load pages into their target frame.
  if (info->reason != PAGRIX_CR_FRAME) return;
  gtk_pagrix_source(GTK_PAGRIX(info->html), document_of(info->src));
  if (strcmp(info->name, "index") == 0)
    gtk_signal_connect(GTK_OBJECT(info->html), "activate", GTK_SIGNAL_FUNC(follow), html);
}

}  // namespace

GtkWidget *demo_page_html_frames(void) {
  GtkWidget *html = gtk_pagrix_new();
  gtk_widget_set_size_request(html, 420, 300);
  // Frames exist only while a handler is connected to "frame".
  gtk_signal_connect(GTK_OBJECT(html), "frame", GTK_SIGNAL_FUNC(frame_event), nullptr);
  gtk_pagrix_source(GTK_PAGRIX(html), frameset);
  GtkWidget *box = gtk_vbox_new(FALSE, 4);
  gtk_container_set_border_width(GTK_CONTAINER(box), 6);
  gtk_box_pack_start(GTK_BOX(box), html, TRUE, TRUE, 0);
  return box;
}
