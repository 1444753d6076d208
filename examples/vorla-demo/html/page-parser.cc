// The HTML parser page: the text typed above is parsed and repaired, and
// the regenerated HTML is shown below.

#include <stdlib.h>

#include "demo.h"
#include "pagrix-parse.h"

namespace {

// Every change to the source buffer sends its whole text through the parser, and the HTML
// regenerated from the parsed objects replaces the text of the result buffer. The page function
// makes both buffers, gives each a view and links them by the source's "changed" signal. Each pass
// starts from fresh parser settings.
const char sample[] =
    "<title>Sample</title>\n<p>one<p>two <b><i>bold italic</b>\n<td>a cell\n"
    "<ul><li>first<li>second</ul>\n<b/null-end/ </br> <blink>gone</blink>";

GtkWidget *scrolled_view(GtkTextBuffer *buffer, gboolean editable) {
  GtkWidget *view = gtk_text_view_new_with_buffer(buffer);
  gtk_text_view_set_editable(GTK_TEXT_VIEW(view), editable);
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_WORD);
  GtkWidget *scroll = gtk_scrolled_window_new(NULL, NULL);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_AUTOMATIC,
                                 GTK_POLICY_AUTOMATIC);
  gtk_container_add(GTK_CONTAINER(scroll), view);
  return scroll;
}

void reparse(GtkTextBuffer *source, gpointer data) {
  GtkTextBuffer *result = GTK_TEXT_BUFFER(data);
  GtkTextIter start, end;
  gtk_text_buffer_get_bounds(source, &start, &end);
  // This copy is allocated by GLib and goes back through g_free, while the regenerated string goes
  // back through free.
  gchar *text = gtk_text_buffer_get_text(source, &start, &end, FALSE);
  PagrixParserSettings settings;
  _PagrixParserSettingsInit(&settings);
  settings.bad_html_warnings = 0;
  PagrixObject *objects = _PagrixParseWithSettings(&settings, NULL, text);
  char *html = _PagrixTextGetString(objects);
  gtk_text_buffer_set_text(result, html ? html : "(no elements)", -1);
  free(html);
  _PagrixFreeObjects(objects);
  g_free(text);
}

}  // namespace

GtkWidget *demo_page_html_parser(void) {
  GtkTextBuffer *source = gtk_text_buffer_new(NULL);
  GtkTextBuffer *result = gtk_text_buffer_new(NULL);
  // Connected before the sample is set, so that setting it already runs reparse; the other way
  // round, the result would stay empty until the first edit.
  g_signal_connect(source, "changed", G_CALLBACK(reparse), result);
  gtk_text_buffer_set_text(source, sample, -1);
  GtkWidget *box = gtk_vbox_new(FALSE, 4);
  gtk_container_set_border_width(GTK_CONTAINER(box), 6);
  gtk_box_pack_start(GTK_BOX(box), gtk_label_new("HTML text"), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), scrolled_view(source, TRUE), TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(box), gtk_label_new("Repaired and regenerated"), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), scrolled_view(result, FALSE), TRUE, TRUE, 0);
  // Each view holds a reference to its buffer, so the buffers live on after these calls.
  g_object_unref(source);
  g_object_unref(result);
  return box;
}
