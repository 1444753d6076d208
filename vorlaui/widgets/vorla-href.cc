// The link button: a relief-less button with an underlined label, a hand
// cursor over its window, and a click that shows its URL.

#include "vorla-href.h"

#include <string>

#include "vorla-check.h"
#include "vorla-destroy.h"
#include "vorla-guard.h"
#include "vorla-viewer.h"
#include "vorla-type-register.h"
#include "vorla-utf8-text.h"

namespace {

GtkButtonClass *parent_class = nullptr;

void vorla_href_class_init(VorlaHRefClass *klass);
void vorla_href_init(VorlaHRef *self);

}  // namespace

VORLA_DEFINE_TYPE(vorla_href_get_type, VorlaHRef, VorlaHRefClass, GTK_TYPE_BUTTON,
                  vorla_href_class_init, vorla_href_init)

namespace {

void vorla_href_destroy(GtkObject *object);
void vorla_href_finalize(GObject *object);
void vorla_href_realize(GtkWidget *widget);
void vorla_href_clicked(GtkButton *button);

void vorla_href_class_init(VorlaHRefClass *klass) {
  parent_class = static_cast<GtkButtonClass *>(gtk_type_class(GTK_TYPE_BUTTON));
  GTK_OBJECT_CLASS(klass)->destroy = vorla_href_destroy;
  G_OBJECT_CLASS(klass)->finalize = vorla_href_finalize;
  GTK_WIDGET_CLASS(klass)->realize = vorla_href_realize;
  GTK_BUTTON_CLASS(klass)->clicked = vorla_href_clicked;
}

void vorla_href_init(VorlaHRef *self) {
  self->url = nullptr;
  self->label = gtk_label_new("");
  gtk_button_set_relief(GTK_BUTTON(self), GTK_RELIEF_NONE);
  gtk_container_add(GTK_CONTAINER(self), self->label);
  // Destroying the button takes the label out of it; the button's own
  // reference keeps it for the getters and setters until the button goes.
  g_object_ref(self->label);
  gtk_widget_show(self->label);
}

// GTK 2 may run destroy twice; the URL is freed once.
void vorla_href_destroy(GtkObject *object) {
  vorla_return_if_fail(object != NULL);
  vorla_return_if_fail(VORLA_IS_HREF(object));
  // Marks the button as shut down for a click that comes after.
  vorla::first_destroy(object);
  vorla::clear(VORLA_HREF(object)->url, g_free);
  vorla::chain_destroy(GTK_OBJECT_CLASS(parent_class), object);
}

void vorla_href_finalize(GObject *object) {
  vorla::clear(VORLA_HREF(object)->label, g_object_unref);
  G_OBJECT_CLASS(parent_class)->finalize(object);
}

// GTK 2's button takes its events through an input-only window of its
// own, above the parent's: the hand goes there, where the pointer is.
void vorla_href_realize(GtkWidget *widget) {
  GTK_WIDGET_CLASS(parent_class)->realize(widget);
  GdkCursor *hand = gdk_cursor_new_for_display(gtk_widget_get_display(widget), GDK_HAND2);
  GdkWindow *window = GTK_BUTTON(widget)->event_window;
  gdk_window_set_cursor(window ? window : widget->window, hand);
  gdk_cursor_unref(hand);
}

void vorla_href_clicked(GtkButton *button) {
  vorla_return_if_fail(button != NULL);
  vorla_return_if_fail(VORLA_IS_HREF(button));
  VorlaHRef *self = VORLA_HREF(button);
  // A destroyed button still held shows nothing for a late click.
  if (vorla::destroyed(GTK_OBJECT(button))) return;
  if (parent_class->clicked) parent_class->clicked(button);
  vorla_return_if_fail(self->url);
  // The viewer opens on the button's own display, which --display may
  // have chosen instead of the process's DISPLAY.
  gchar *display = gdk_screen_make_display_name(gtk_widget_get_screen(GTK_WIDGET(button)));
  vorla::show_url(self->url, display);
  g_free(display);
}

}  // namespace

GtkWidget *vorla_href_new(const gchar *url, const gchar *label) {
  vorla_return_val_if_fail(url != NULL, nullptr);
  VorlaHRef *self = VORLA_HREF(gtk_type_new(vorla_href_get_type()));
  vorla_href_set_url(self, url);
  vorla_href_set_label(self, label ? label : url);
  return GTK_WIDGET(self);
}

gchar *vorla_href_get_url(VorlaHRef *self) {
  vorla_return_val_if_fail(self != NULL, nullptr);
  vorla_return_val_if_fail(VORLA_IS_HREF(self), nullptr);
  return self->url;
}

void vorla_href_set_url(VorlaHRef *self, const gchar *url) {
  vorla_return_if_fail(self != NULL);
  vorla_return_if_fail(VORLA_IS_HREF(self));
  vorla_return_if_fail(url != NULL);
  // url may be the button's own string.
  vorla::replace_copy(self->url, url);
}

gchar *vorla_href_get_label(VorlaHRef *self) {
  vorla_return_val_if_fail(self != NULL, nullptr);
  vorla_return_val_if_fail(VORLA_IS_HREF(self), nullptr);
  return const_cast<gchar *>(gtk_label_get_text(GTK_LABEL(self->label)));
}

void vorla_href_set_label(VorlaHRef *self, const gchar *label) try {
  vorla_return_if_fail(self != NULL);
  vorla_return_if_fail(VORLA_IS_HREF(self));
  vorla_return_if_fail(label != NULL);
  // The label may be the button's own text, which setting it frees. It
  // comes in the locale's encoding; GTK 2 shows only UTF-8.
  std::string text = vorla::utf8_text(label);
  gtk_label_set_text(GTK_LABEL(self->label), text.c_str());
  // One "_" for each byte of the text underlines all of it.
  std::string pattern(text.size(), '_');
  gtk_label_set_pattern(GTK_LABEL(self->label), pattern.c_str());
} catch (...) {
  vorla::caught(__func__);
}
