// Popup help: the composed popup menu, the clipboard items of editable
// widgets and the help window, measured and painted with Pango.

#include "vorla-popup-help.h"

#include <string.h>

#include <string>
#include <vector>

#include "popup-help-layout.h"
#include "vorla-guard.h"
#include "vorla-i18n.h"
#include "vorla-pointer-grab.h"
#include "vorla-utf8-text.h"
#include "vorla-check.h"
#include "vorla-popup-menu.h"

namespace {

namespace ph = vorla::popup_help;

const char kWidgetKey[] = "vorla_popup_help_widget";
const char kTextKey[] = "vorla_popup_help_text";
const char kWindowKey[] = "vorla_popup_help_window";
const char kDataKey[] = "vorla_popup_help_data";
const char kUIInfoKey[] = "vorla-popup-help:uiinfo";

// The help layout record of one popup.
struct HelpData {
  PangoFontDescription *font = nullptr;  // the help window's style font; not owned
  int ascent = 0;
  int descent = 0;
  ph::Layout layout;
};

void free_help_data(gpointer p) { delete static_cast<HelpData *>(p); }

GtkWidget *popup_of(GtkWidget *item) { return item->parent; }

GtkEditable *editable_of(GtkWidget *item) {
  return GTK_EDITABLE(gtk_object_get_data(GTK_OBJECT(popup_of(item)), kWidgetKey));
}

void cut_cb(GtkWidget *item, gpointer) { gtk_editable_cut_clipboard(editable_of(item)); }
void copy_cb(GtkWidget *item, gpointer) { gtk_editable_copy_clipboard(editable_of(item)); }
void paste_cb(GtkWidget *item, gpointer) { gtk_editable_paste_clipboard(editable_of(item)); }

void show_help_cb(GtkWidget *item, gpointer);

VorlaUIInfo help_entries[] = {
    {VORLA_APP_UI_ITEM, VORLA_N_("_Help with this"), nullptr,
     reinterpret_cast<gpointer>(show_help_cb), nullptr, nullptr, VORLA_APP_PIXMAP_STOCK,
     "Menu_About", 0, static_cast<GdkModifierType>(0), nullptr},
    {VORLA_APP_UI_ENDOFINFO, nullptr, nullptr, nullptr, nullptr, nullptr, VORLA_APP_PIXMAP_NONE,
     nullptr, 0, static_cast<GdkModifierType>(0), nullptr}};

VorlaUIInfo separator_entries[] = {
    {VORLA_APP_UI_SEPARATOR, nullptr, nullptr, nullptr, nullptr, nullptr, VORLA_APP_PIXMAP_NONE,
     nullptr, 0, static_cast<GdkModifierType>(0), nullptr},
    {VORLA_APP_UI_ENDOFINFO, nullptr, nullptr, nullptr, nullptr, nullptr, VORLA_APP_PIXMAP_NONE,
     nullptr, 0, static_cast<GdkModifierType>(0), nullptr}};

VorlaUIInfo clipboard_entries[] = {
    {VORLA_APP_UI_ITEM, VORLA_N_("Cu_t"), nullptr, reinterpret_cast<gpointer>(cut_cb), nullptr,
     nullptr, VORLA_APP_PIXMAP_STOCK, "Menu_Cut", 0, static_cast<GdkModifierType>(0), nullptr},
    {VORLA_APP_UI_ITEM, VORLA_N_("_Copy"), nullptr, reinterpret_cast<gpointer>(copy_cb), nullptr,
     nullptr, VORLA_APP_PIXMAP_STOCK, "Menu_Copy", 0, static_cast<GdkModifierType>(0), nullptr},
    {VORLA_APP_UI_ITEM, VORLA_N_("_Paste"), nullptr, reinterpret_cast<gpointer>(paste_cb), nullptr,
     nullptr, VORLA_APP_PIXMAP_STOCK, "Menu_Paste", 0, static_cast<GdkModifierType>(0), nullptr},
    {VORLA_APP_UI_ENDOFINFO, nullptr, nullptr, nullptr, nullptr, nullptr, VORLA_APP_PIXMAP_NONE,
     nullptr, 0, static_cast<GdkModifierType>(0), nullptr}};

void append_entries(std::vector<VorlaUIInfo> *out, const VorlaUIInfo *entries) {
  for (; entries->type != VORLA_APP_UI_ENDOFINFO; ++entries) out->push_back(*entries);
}

// Cut and Copy follow the selection, Paste the editable flag; runs before
// the popup opens.
gboolean update_clipboard_items(GtkWidget *widget, GdkEventButton *event, VorlaUIInfo *cut) {
  if (event->button != 3) return FALSE;
  gint start = 0, end = 0;
  gtk_editable_get_selection_bounds(GTK_EDITABLE(widget), &start, &end);
  gboolean selected = start != end;
  gtk_widget_set_sensitive(cut[0].widget, selected);
  gtk_widget_set_sensitive(cut[1].widget, selected);
  gtk_widget_set_sensitive(cut[2].widget, gtk_editable_get_editable(GTK_EDITABLE(widget)));
  return FALSE;
}

int measure(GtkWidget *area, const std::string &s) {
  PangoLayout *layout = gtk_widget_create_pango_layout(area, s.c_str());
  int w = 0, h = 0;
  pango_layout_get_pixel_size(layout, &w, &h);
  g_object_unref(layout);
  return w;
}

int font_height(const HelpData *data) { return data->ascent + data->descent; }

void lay_out(HelpData *data, GtkWidget *area, const gchar *text) {
  data->font = area->style->font_desc;
  PangoFontMetrics *metrics =
      pango_context_get_metrics(gtk_widget_get_pango_context(area), data->font, nullptr);
  data->ascent = PANGO_PIXELS(pango_font_metrics_get_ascent(metrics));
  data->descent = PANGO_PIXELS(pango_font_metrics_get_descent(metrics));
  pango_font_metrics_unref(metrics);
  data->layout = ph::lay_out(
      text ? text : "", [area](const std::string &s) { return measure(area, s); },
      gdk_screen_get_width(gtk_widget_get_screen(area)));
}

gboolean help_expose(GtkWidget *area, GdkEventExpose *, HelpData *data) {
  gtk_paint_flat_box(area->style, area->window, GTK_STATE_NORMAL, GTK_SHADOW_OUT, nullptr, area,
                     "tooltip", 0, 0, -1, -1);
  int fh = font_height(data), gap = ph::line_gap(fh);
  int top = 4;
  for (const ph::Line &line : data->layout.lines) {
    if (line.paragraph_break) {
      top += (fh + gap) / 2;
      continue;
    }
    PangoLayout *layout = gtk_widget_create_pango_layout(area, line.text.c_str());
    // The first baseline lies at ascent + 4.
    PangoLayoutIter *iter = pango_layout_get_iter(layout);
    int baseline = PANGO_PIXELS(pango_layout_iter_get_baseline(iter));
    pango_layout_iter_free(iter);
    gtk_paint_layout(area->style, area->window, GTK_STATE_NORMAL, TRUE, nullptr, area, "tooltip", 4,
                     top + data->ascent - baseline, layout);
    g_object_unref(layout);
    top += fh + gap;
  }
  return FALSE;
}

// Hides the help window and ends its grabs; a pointer grab that a popup
// menu took from the help stays with the menu.
void hide_help(GtkWidget *area) {
  GtkWidget *window = gtk_widget_get_toplevel(area);
  gtk_grab_remove(window);
  vorla::release_pointer_grab(area->window);
  gtk_widget_hide(window);
}

gboolean help_clicked(GtkWidget *area, GdkEventButton *, gpointer) {
  hide_help(area);
  return TRUE;
}

// A modal window or a popup menu opened while the help is up takes the
// application's input, and the help would see no more clicks: it goes.
void help_shadowed(GtkWidget *area, gboolean was_grabbed, gpointer) {
  if (!was_grabbed && GTK_WIDGET_VISIBLE(gtk_widget_get_toplevel(area))) hide_help(area);
}

// The help window goes on the widget's screen, which may be another than
// the default display's, near the pointer there.
void place_window(GtkWidget *window, GtkWidget *widget, int width, int height) {
  GdkScreen *screen = gtk_widget_get_screen(widget);
  gtk_window_set_screen(GTK_WINDOW(window), screen);
  gint px = 0, py = 0;
  gdk_window_get_pointer(gdk_screen_get_root_window(screen), &px, &py, nullptr);
  gint wx = 0, wy = 0;
  gdk_window_get_origin(widget->window, &wx, &wy);
  if (GTK_WIDGET_NO_WINDOW(widget)) wy += widget->allocation.y;
  ph::Place p = ph::place(px, wy, widget->allocation.height, width, height,
                          gdk_screen_get_width(screen), gdk_screen_get_height(screen));
  gtk_widget_set_uposition(window, p.x, p.y);
  gtk_widget_show_now(window);
}

// The help window's size: its text as laid out, and a pixel more each way.
void size_area(GtkWidget *area, const HelpData *data, int *width, int *height) {
  *width = data->layout.width + 1;
  *height = ph::height_of(data->layout, font_height(data)) + 1;
  gtk_widget_set_usize(area, *width, *height);
}

// The window stays between uses; a new style (a theme's new font) lays the
// text out anew, to the size it then takes.
void help_style_set(GtkWidget *area, GtkStyle *previous, GtkObject *popup) {
  auto *data = static_cast<HelpData *>(gtk_object_get_data(popup, kDataKey));
  if (!previous || !data) return;
  lay_out(data, area, static_cast<const gchar *>(gtk_object_get_data(popup, kTextKey)));
  int width, height;
  size_area(area, data, &width, &height);
}

// A help window destroyed by someone else is forgotten by its popup.
void help_window_destroyed(GtkWidget *, GtkObject *popup) {
  gtk_object_remove_no_notify(popup, kWindowKey);
}

void show_help_cb(GtkWidget *item, gpointer) try {
  GtkObject *popup = GTK_OBJECT(popup_of(item));
  auto *text = static_cast<const gchar *>(gtk_object_get_data(popup, kTextKey));
  auto *window = static_cast<GtkWidget *>(gtk_object_get_data(popup, kWindowKey));
  auto *widget = static_cast<GtkWidget *>(gtk_object_get_data(popup, kWidgetKey));
  GtkWidget *area;
  if (!window) {
    auto *data = new HelpData;
    window = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_window_set_screen(GTK_WINDOW(window), gtk_widget_get_screen(widget));
    gtk_window_set_policy(GTK_WINDOW(window), FALSE, FALSE, TRUE);
    area = gtk_drawing_area_new();
    gtk_widget_set_events(area, GDK_BUTTON_PRESS_MASK);
    gtk_container_add(GTK_CONTAINER(window), area);
    gtk_widget_show(area);
    gtk_widget_ensure_style(area);
    lay_out(data, area, text);
    int width, height;
    size_area(area, data, &width, &height);
    place_window(window, widget, width, height);
    gtk_signal_connect(GTK_OBJECT(area), "expose_event", GTK_SIGNAL_FUNC(help_expose), data);
    gtk_signal_connect(GTK_OBJECT(area), "style_set", GTK_SIGNAL_FUNC(help_style_set), popup);
    gtk_signal_connect(GTK_OBJECT(area), "button_press_event", GTK_SIGNAL_FUNC(help_clicked),
                       nullptr);
    gtk_signal_connect(GTK_OBJECT(area), "grab_notify", GTK_SIGNAL_FUNC(help_shadowed), nullptr);
    // The popup owns the record and the window; the text copy is the
    // popup's too, so the window going first leaves nothing dangling.
    gtk_object_set_data_full(popup, kDataKey, data, free_help_data);
    gtk_object_set_data_full(popup, kWindowKey, window,
                             reinterpret_cast<GtkDestroyNotify>(gtk_widget_destroy));
    gtk_signal_connect(GTK_OBJECT(window), "destroy", GTK_SIGNAL_FUNC(help_window_destroyed),
                       popup);
    gtk_widget_queue_draw(area);
  } else {
    area = GTK_BIN(window)->child;
    GtkRequisition size;
    gtk_widget_size_request(window, &size);
    place_window(window, widget, size.width, size.height);
    gdk_flush();
  }
  gdk_pointer_grab(area->window, FALSE, GDK_BUTTON_PRESS_MASK, nullptr, nullptr, GDK_CURRENT_TIME);
  // Under another window's GTK grab (the help opened from a modal dialog)
  // the click would go to that window: the help takes part in the grab.
  if (!GTK_WIDGET_HAS_GRAB(window)) gtk_grab_add(window);
} catch (...) {
  vorla::caught(__func__);
}

}  // namespace

void vorla_widget_add_help_with_uidata(GtkWidget *widget, const gchar *help, VorlaUIInfo *menuinfo,
                                       gpointer user_data) try {
  vorla_return_if_fail(widget != NULL);
  vorla_return_if_fail(GTK_IS_WIDGET (widget));
  bool editable = GTK_IS_EDITABLE(widget);
  std::vector<VorlaUIInfo> entries;
  if (help) append_entries(&entries, help_entries);
  size_t cut_index = 0;
  if (editable) {
    if (help) append_entries(&entries, separator_entries);
    cut_index = entries.size();
    append_entries(&entries, clipboard_entries);
  }
  if (menuinfo && menuinfo->type != VORLA_APP_UI_ENDOFINFO) {
    if (help || editable) append_entries(&entries, separator_entries);
    append_entries(&entries, menuinfo);
  }
  if (entries.empty()) return;
  auto *composed = g_new0(VorlaUIInfo, entries.size() + 1);
  std::copy(entries.begin(), entries.end(), composed);
  GtkWidget *popup = vorla_popup_menu_new(composed);
  gtk_object_set_data_full(GTK_OBJECT(popup), kUIInfoKey, composed, g_free);
  if (editable)
    gtk_signal_connect(GTK_OBJECT(widget), "button_press_event",
                       GTK_SIGNAL_FUNC(update_clipboard_items), composed + cut_index);
  vorla_popup_menu_attach(popup, widget, user_data);
  gtk_object_set_data(GTK_OBJECT(popup), kWidgetKey, widget);
  if (help)
    gtk_object_set_data_full(GTK_OBJECT(popup), kTextKey, g_strdup(vorla::utf8_text(help).c_str()),
                             g_free);
} catch (...) {
  vorla::caught(__func__);
}
