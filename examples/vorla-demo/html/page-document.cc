// The HTML document page: a GtkPagrix showing a document with headings,
// paragraphs, lists, preformatted text, rules and tables. The links of its
// contents jump to the sections they name; the line below the document
// says which link the pointer is over and which one was followed.

#include <string>

#include "demo.h"
#include "gtk-pagrix.h"

namespace {

// Every "#name" link here needs an <a name> of the same spelling further down: "#beds" in the list
// leads to the heading named "beds", and each "#top" leads back to the title. When a section is
// renamed, both ends have to change together. The <li>, <dt> and <dd> elements are left unclosed,
// which HTML permits.
const char document[] =
    "<html><head><title>Keeping a garden notebook</title></head>\n"
    "<body>\n"
    "<h1><a name=\"top\">Keeping a garden notebook</a></h1>\n"
    "<p>A notebook kept through the seasons tells a gardener more than any catalogue. "
    "This page shows how one might be laid out; the links below jump to its sections.</p>\n"
    "<ul>\n"
    "<li><a href=\"#sowing\">Sowing through the year</a>\n"
    "<li><a href=\"#beds\">A plan of the beds</a>\n"
    "<li><a href=\"#weather\">The weather log</a>\n"
    "<li><a href=\"#lessons\">Lessons learned</a>\n"
    "</ul>\n<hr>\n"
    "<h2><a name=\"sowing\">Sowing through the year</a></h2>\n"
    "<p>Most seeds want warm soil more than warm air. Sow <b>broad beans</b> in late autumn "
    "for an early crop, <b>peas</b> and <b>lettuce</b> as soon as the ground can be worked, "
    "and leave <i>beans</i>, <i>squash</i> and <i>sweetcorn</i> until the last frost has "
    "passed.</p>\n"
    "<table border=1 cellpadding=4>\n"
    "<tr><th>Month</th><th>Under cover</th><th>Outdoors</th></tr>\n"
    "<tr><td>March</td><td>tomatoes, peppers</td><td>peas, onion sets</td></tr>\n"
    "<tr><td>April</td><td>squash, sweetcorn</td><td>carrots, beetroot, lettuce</td></tr>\n"
    "<tr><td>May</td><td>&nbsp;</td><td>beans, and everything raised under cover</td></tr>\n"
    "</table>\n"
    "<p><a href=\"#top\">Back to the contents</a></p>\n"
    "<h2><a name=\"beds\">A plan of the beds</a></h2>\n"
    "<p>Four beds in rotation keep the soil in heart and the pests guessing:</p>\n"
    "<ol><li>Potatoes<li>Legumes: peas and beans<li>Brassicas: cabbage, kale, sprouts"
    "<li>Roots and onions</ol>\n"
    "<pre>\n"
    "   +-----------+-----------+\n"
    "   |  1 roots  |  2 beans  |\n"
    "   +-----------+-----------+\n"
    "   | 4 cabbage | 3 potato  |\n"
    "   +-----------+-----------+\n"
    "</pre>\n"
    "<p><a href=\"#top\">Back to the contents</a></p>\n"
    "<h2><a name=\"weather\">The weather log</a></h2>\n"
    "<p>Note the first and last frosts, the wettest weeks and the days the soil was too dry "
    "to work. After a few years the notes show the garden's own calendar, which is seldom "
    "the one on the seed packet.</p>\n"
    "<dl><dt>Frost<dd>Date, lowest temperature, what was caught out."
    "<dt>Rain<dd>Millimetres a week; a jam jar in the open serves.</dl>\n"
    "<p><a href=\"#top\">Back to the contents</a></p>\n"
    "<h2><a name=\"lessons\">Lessons learned</a></h2>\n"
    "<p>Write down failures as carefully as successes: the slugs that took every seedling "
    "in a wet June, the variety that bolted in the first hot week. Next year's notebook "
    "starts with this year's last page.</p>\n"
    "<hr width=50% align=center>\n"
    "<p align=center><a href=\"#top\">Back to the contents</a></p>\n"
    "</body></html>\n";

// A record without an href stands for no link under the pointer and empties the status line, so
// the text of the last link does not linger. Over the link to the beds the line reads "Link to
// #beds".
void show_track(GtkPagrix *, PagrixAnchorCallbackInfo *info, gpointer status) {
  std::string text = info->href ? std::string("Link to ") + info->href : "";
  gtk_label_set_text(GTK_LABEL(status), text.c_str());
}

// Links within the document jump to their named anchor.
void follow(GtkPagrix *, PagrixAnchorCallbackInfo *info, gpointer status) {
  // Unlike show_track(), this uses the href without a null test, as it handles a link that has
  // been activated.
  std::string text = std::string("Followed ") + info->href;
  gtk_label_set_text(GTK_LABEL(status), text.c_str());
  // The first character decides: "#sowing" sets doit, so the widget carries out the jump, while
  // something like "other.html" clears it and is only reported in the status line. An empty href
  // also clears it, since its first character is the terminating zero.
  info->doit = info->href[0] == '#';
  // Set for every activated link, including one whose jump was declined above.
  info->visited = 1;
}

}  // namespace

// The document widget and the status label are tied together only through the signal data: both
// handlers receive the label as their last argument and write to it. No reference is taken for
// that, so the two have to share a lifetime, which packing them into the same box provides.
GtkWidget *demo_page_html_document(void) {
  GtkWidget *html = gtk_pagrix_new();
  // This is a minimum, not a fixed size; the widget grows with the box because it is packed to
  // expand.
  gtk_widget_set_size_request(html, 420, 300);
  gtk_pagrix_source(GTK_PAGRIX(html), document);
  GtkWidget *status = gtk_label_new("");
  // Keeps the text at the left, so it does not shift sideways as links of different lengths are
  // reported.
  gtk_misc_set_alignment(GTK_MISC(status), 0.0f, 0.5f);
  gtk_signal_connect(GTK_OBJECT(html), "anchor_track", GTK_SIGNAL_FUNC(show_track), status);
  gtk_signal_connect(GTK_OBJECT(html), "activate", GTK_SIGNAL_FUNC(follow), status);
  GtkWidget *box = gtk_vbox_new(FALSE, 4);
  gtk_container_set_border_width(GTK_CONTAINER(box), 6);
  gtk_box_pack_start(GTK_BOX(box), html, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(box), status, FALSE, FALSE, 0);
  return box;
}
