// The HTML formatter page: the document typed above is parsed and
// formatted by a GtkPagrix, and its formatted elements are listed below
// with their words, fonts, colours, list markers, anchors and tables.

#include <stdio.h>

#include <string>

#include "demo.h"
#include "gtk-pagrix.h"
#include "pagrix-format.h"
#include "pagrix-parse.h"

namespace {

// Packs many element kinds into a short text: the ordered list starts at 3 with letters, so its
// markers should be C and D, a nested list changes the bullet, the rule has a percentage width,
// and the preformatted text holds a tab. Several tags are left open, which exercises the parser as
// well.
const char sample[] =
    "<body bgcolor=white link=blue>\n<h1>Heading</h1>\n<p>Some <b>bold</b> and <i>italic</i> "
    "words, <font size=+2>bigger</font> and <tt>fixed</tt>.\n"
    "<ol type=A start=3><li>third<li>fourth</ol>\n<ul><li>disc<ul><li>square</ul></ul>\n"
    "<hr width=50%>\n<a href=\"#end\">a link</a> <a name=end>and its target</a>\n"
    "<pre>pre\tformatted\n  text</pre>\n"
    "<table border><caption>cap</caption><tr><td>a<td colspan=2>b</table>\n"
    "<img src=picture.gif alt=\"a picture\" width=40 height=20>\n</body>";

// Turns the element's type into the word shown after its number in the list; a type not named here
// falls through to "none".
const char *type_name(int type) {
  switch (type) {
    case PAGRIX_OBJ_TEXT: return "text";
    case PAGRIX_OBJ_PRE_TEXT: return "pre";
    case PAGRIX_OBJ_BULLET: return "bullet";
    case PAGRIX_OBJ_HRULE: return "rule";
    case PAGRIX_OBJ_TABLE: return "table";
    case PAGRIX_OBJ_TABLE_FRAME: return "table frame";
    case PAGRIX_OBJ_BLOCK: return "block";
    default: return "none";
  }
}

// The point size and weight/slant fields of the font's XLFD name.
std::string font_summary(const PagrixFont *font) {
  if (!font || !font->name) return "";
  std::string name = font->name, fields[9];
  // Starts after the leading dash of the name. For
  // "-adobe-helvetica-medium-r-normal--14-140-75-75-p-77-iso8859-1", field 0 is the foundry, 1 the
  // family, 2 the weight, 3 the slant and 7 the point size in tenths, so the result is "helvetica
  // medium r 140".
  size_t pos = 1;
  for (int i = 0; i < 9 && pos != std::string::npos; i++) {
    size_t dash = name.find('-', pos);
    // A name with fewer parts ends the loop early and leaves the remaining fields empty. The
    // double dash in the example likewise gives an empty field 5, which keeps the later ones at
    // their numbers.
    fields[i] = name.substr(pos, dash == std::string::npos ? dash : dash - pos);
    pos = dash == std::string::npos ? dash : dash + 1;
  }
  return fields[1] + " " + fields[2] + " " + fields[3] + " " + fields[7];
}

// Builds the second column from whichever parts apply: the marker, rule or table details first,
// then the words with colour and font, then the link and the extra vertical space. An element with
// none of them gives an empty string.
std::string describe(const PagrixObjectElement *el) {
  std::string out;
  if (el->object_type == PAGRIX_OBJ_BULLET && el->text)
    out += std::string("marker ") + (el->text[0] ? el->text : "(symbol)") + "  ";
  if (el->object_type == PAGRIX_OBJ_HRULE) {
    char buf[64];
    // A negative length carries a percentage and a positive one pixels: -50 prints as "width 50%",
    // 50 as "width 50 px".
    snprintf(buf, sizeof buf, "width %d%s, size %d  ", el->len < 0 ? -el->len : el->len,
             el->len < 0 ? "%" : " px", el->height);
    out += buf;
  }
  if (el->object_type == PAGRIX_OBJ_TABLE && el->table) {
    char buf[64];
    snprintf(buf, sizeof buf, "%d rows, %d columns, border %d  ", el->table->nrows,
             el->table->ncols, el->table->properties->border);
    out += buf;
  }
  for (int i = 0; i < el->n_words; i++) {
    if (i) out += ' ';
    // The length is passed explicitly, so the word is cut at len and need not end in a zero there.
    out += "\"" + std::string(el->words[i].word, size_t(el->words[i].len)) + "\"";
  }
  if (el->n_words) {
    char buf[32];
    // The mask keeps the low 24 bits, so that the colour prints as six hexadecimal digits.
    snprintf(buf, sizeof buf, "  #%06x  ", el->fg & 0xffffff);
    out += buf + font_summary(el->font);
  }
  // An anchor with an empty href, such as one that is only a target, adds no arrow.
  if (el->anchor && el->anchor->href[0]) out += std::string("  -> ") + el->anchor->href;
  if (el->vertical_space) out += "  space " + std::to_string(el->vertical_space);
  return out;
}

// State shared by the callbacks. The page holds its own reference to html, which is never packed,
// whereas list belongs to the box that shows it.
struct Page {
  GtkWidget *html;
  GtkWidget *list;
};

// Runs on every change of the buffer and redoes the whole chain: text to parsed elements, parsed
// elements to formatted ones, formatted ones to rows.
void reformat(GtkTextBuffer *source, gpointer data) {
  auto *page = static_cast<Page *>(data);
  GtkPagrix *html = GTK_PAGRIX(page->html);
  GtkTextIter start, end;
  gtk_text_buffer_get_bounds(source, &start, &end);
  gchar *text = gtk_text_buffer_get_text(source, &start, &end, FALSE);
  html->bad_html_warnings = 0;
  // The parser is given the previous element list and its result replaces that list in the widget,
  // so the return value must be stored before formatting.
  html->elements = _PagrixparseHTML(html, html->elements, text, NULL);
  g_free(text);
  _PagrixFormatObjects(html, html);
  // The row store is kept on the list widget under this key, and the old rows must go before new
  // ones are added.
  auto *store = static_cast<GtkListStore *>(g_object_get_data(G_OBJECT(page->list), "demo-store"));
  gtk_list_store_clear(store);
  int n = 0;
  for (PagrixObjectElement *el = html->formatted; el; el = el->next, n++) {
    std::string name = std::to_string(n) + " " + type_name(el->object_type);
    demo_list_add(page->list, name.c_str(), describe(el).c_str());
  }
}

// The order matters: the widget is destroyed, then the reference taken at creation is dropped, and
// the record that points to it is freed last. The list is left alone, as the box destroys its own
// children.
void page_destroyed(GtkWidget *, gpointer data) {
  auto *page = static_cast<Page *>(data);
  gtk_widget_destroy(page->html);
  g_object_unref(page->html);
  delete page;
}

GtkWidget *source_view(GtkTextBuffer *buffer) {
  GtkWidget *view = gtk_text_view_new_with_buffer(buffer);
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_WORD);
  GtkWidget *scroll = gtk_scrolled_window_new(NULL, NULL);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_AUTOMATIC,
                                 GTK_POLICY_AUTOMATIC);
  gtk_container_add(GTK_CONTAINER(scroll), view);
  return scroll;
}

// The sample's picture is not a file: the page lists the image's element
// as formatted, with its alt text, without the loader looking for it.
struct _PagrixImageInfo *no_image(GtkWidget *, char *, gpointer) {
  return NULL;
}

}  // namespace

GtkWidget *demo_page_html_formatter(void) {
  auto *page = new Page;
  // The widget only formats here; the document page shows one painted.
  page->html = gtk_pagrix_new();
  // A new widget has a floating reference that a container would normally take over. This one gets
  // no parent, so the page claims the reference itself and returns it in page_destroyed().
  g_object_ref_sink(page->html);
  gtk_pagrix_set_image_procs(GTK_PAGRIX(page->html), no_image, NULL, NULL, NULL);
  const char *const titles[2] = {"Element", "Words, colour, font and more"};
  page->list = demo_list(titles);
  GtkTextBuffer *source = gtk_text_buffer_new(NULL);
  // Connected before the text is set, so that loading the sample fires "changed" and fills the
  // list for the first time. The widget, its image procedure and page->list must therefore all be
  // ready by now.
  g_signal_connect(source, "changed", G_CALLBACK(reformat), page);
  gtk_text_buffer_set_text(source, sample, -1);
  GtkWidget *box = gtk_vbox_new(FALSE, 4);
  gtk_container_set_border_width(GTK_CONTAINER(box), 6);
  gtk_box_pack_start(GTK_BOX(box), gtk_label_new("HTML document"), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), source_view(source), TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(box), gtk_label_new("Formatted elements"), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), page->list, TRUE, TRUE, 0);
  g_signal_connect(box, "destroy", G_CALLBACK(page_destroyed), page);
  // The text view made by source_view() holds its own reference to the buffer, so the creator's
  // can go.
  g_object_unref(source);
  return box;
}
