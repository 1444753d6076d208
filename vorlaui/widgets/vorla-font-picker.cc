// The font picker: a button showing the font by its mode, and GTK's font
// dialog, kept hidden between uses, to change it. The picker keeps X font
// names; the dialog speaks Pango names, converted at its boundary.

#include "vorla-font-picker.h"

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "vorla-check.h"
#include "vorla-destroy.h"
#include "vorla-core-font.h"
#include "vorla-guard.h"
#include "vorla-i18n.h"
#include "vorla-stock.h"
#include "vorla-type-register.h"
#include "vorla-utf8-text.h"

namespace {

constexpr char kDefaultFont[] = "-adobe-times-medium-r-normal-*-14-*-*-*-p-*-iso8859-1";
constexpr char kDefaultPreview[] = "AaBbCcDdEeFfGgHhIiJjKkLlMmNnOoPpQqRrSsTtUuVvWwXxYyZz";
constexpr char kUnknownField[] = "Unknown";
// The XLFD fields the picker shows.
constexpr int kFamilyField = 2;
constexpr int kPixelSizeField = 7;
constexpr int kLabelPadding = 5;

enum { FONT_SET, LAST_SIGNAL };

guint klass_signals[LAST_SIGNAL] = {0};
GtkButtonClass *parent_class = nullptr;

// The texts of the argument checks are part of the library's interface,
// spaces included.
#define CHECK_GFP(gfp)               \
  vorla_return_if_fail(gfp != NULL); \
  vorla_return_if_fail(VORLA_IS_FONT_PICKER (gfp))
#define CHECK_GFP_VAL(gfp, val)               \
  vorla_return_val_if_fail(gfp != NULL, val); \
  vorla_return_val_if_fail(VORLA_IS_FONT_PICKER (gfp), val)

// The picker's texts come from the application's own catalogue.
const char *tr(const char *text) { return vorla::translate(nullptr, text); }

// Field n of the XLFD, in a buffer that holds the name or "Unknown",
// whichever is longer.
std::string field_of(const gchar *font, int n) {
  std::vector<gchar> buf(std::max(strlen(font), strlen(kUnknownField)) + 1);
  vorla_font_picker_font_extract_attr(font, buf.data(), n);
  return buf.data();
}

GtkFontSelectionDialog *dialog_of(VorlaFontPicker *gfp) {
  return GTK_FONT_SELECTION_DIALOG(gfp->font_dialog);
}

// A font-info label that goes with its child stops being the picker's.
void forget_widget(GtkWidget *widget, GtkWidget **field) {
  if (*field == widget) *field = nullptr;
}

void keep_pointer(GtkWidget *widget, GtkWidget **field) {
  *field = widget;
  gtk_signal_connect(GTK_OBJECT(widget), "destroy", GTK_SIGNAL_FUNC(forget_widget), field);
}

// A child that leaves the button, also the application's widget when the
// application destroys it, is no longer the picker's inside.
void child_removed(GtkContainer *container, GtkWidget *widget, gpointer) {
  VorlaFontPicker *gfp = VORLA_FONT_PICKER(container);
  if (gfp->inside == widget) gfp->inside = nullptr;
}

void remove_inside(VorlaFontPicker *gfp) {
  if (gfp->inside) gtk_container_remove(GTK_CONTAINER(gfp), gfp->inside);
  gfp->inside = nullptr;
}

void add_inside(VorlaFontPicker *gfp) {
  gfp->inside = vorla_font_picker_create_inside(gfp);
  if (gfp->inside) gtk_container_add(GTK_CONTAINER(gfp), gfp->inside);
}

void rebuild_inside(VorlaFontPicker *gfp) {
  remove_inside(gfp);
  add_inside(gfp);
  if (gfp->mode == VORLA_FONT_PICKER_MODE_FONT_INFO) vorla_font_picker_update_font_info(gfp);
}

// Takes the dialog's font and preview text as the picker's.
void read_back(VorlaFontPicker *gfp, GtkWidget *dialog) {
  GtkFontSelectionDialog *fsd = GTK_FONT_SELECTION_DIALOG(dialog);
  if (gchar *xlfd = vorla::font_selection_get_xlfd(fsd)) {
    g_free(gfp->font_name);
    gfp->font_name = xlfd;
  }
  const gchar *preview = gtk_font_selection_dialog_get_preview_text(fsd);
  if (preview) {
    gchar *copy = g_strdup(preview);
    g_free(gfp->preview_text);
    gfp->preview_text = copy;
  }
}

// The picker's font and preview text go back into the dialog.
void put_back(VorlaFontPicker *gfp) {
  vorla_font_picker_set_font_name(gfp, gfp->font_name);
  vorla_font_picker_set_preview_text(gfp, gfp->preview_text);
}

// The font and preview text the dialog was shown with. The getters take
// the dialog's font while it is open; going back on the dialog gives the
// picker these again, not what was read from it meanwhile.
struct Kept {
  std::string font, text;
};
constexpr char kKeptKey[] = "vorla-font-picker-kept";

Kept *kept_of(VorlaFontPicker *gfp) {
  return static_cast<Kept *>(g_object_get_data(G_OBJECT(gfp), kKeptKey));
}

void keep(VorlaFontPicker *gfp) {
  g_object_set_data_full(
      G_OBJECT(gfp), kKeptKey,
      new Kept{gfp->font_name ? gfp->font_name : "", gfp->preview_text ? gfp->preview_text : ""},
      [](gpointer k) { delete static_cast<Kept *>(k); });
}

void drop_kept(VorlaFontPicker *gfp) { g_object_set_data(G_OBJECT(gfp), kKeptKey, nullptr); }

// Cancel and the window manager's close: the kept font and text come back
// into the picker and its dialog.
void go_back(VorlaFontPicker *gfp) {
  if (Kept *k = kept_of(gfp)) {
    Kept was = *k;
    drop_kept(gfp);
    vorla_font_picker_set_font_name(gfp, was.font.c_str());
    vorla_font_picker_set_preview_text(gfp, was.text.c_str());
  } else {
    put_back(gfp);
  }
}

void dialog_ok(GtkWidget *, VorlaFontPicker *gfp) try {
  drop_kept(gfp);
  gtk_widget_hide(gfp->font_dialog);
  read_back(gfp, gfp->font_dialog);
  if (gfp->mode == VORLA_FONT_PICKER_MODE_FONT_INFO) vorla_font_picker_update_font_info(gfp);
  gtk_signal_emit(GTK_OBJECT(gfp), klass_signals[FONT_SET], gfp->font_name);
} catch (...) {
  vorla::caught(__func__);
}

void dialog_cancel(GtkWidget *, VorlaFontPicker *gfp) {
  gtk_widget_hide(gfp->font_dialog);
  go_back(gfp);
}

gboolean dialog_delete(GtkWidget *, GdkEvent *, VorlaFontPicker *gfp) {
  go_back(gfp);
  return FALSE;
}

void vorla_font_picker_class_init(VorlaFontPickerClass *klass);
void vorla_font_picker_init(VorlaFontPicker *gfp);

}  // namespace

VORLA_DEFINE_TYPE(vorla_font_picker_get_type, VorlaFontPicker, VorlaFontPickerClass,
                  GTK_TYPE_BUTTON, vorla_font_picker_class_init, vorla_font_picker_init)

namespace {

void vorla_font_picker_destroy(GtkObject *object);
void vorla_font_picker_clicked(GtkButton *button);

void vorla_font_picker_class_init(VorlaFontPickerClass *klass) {
  GtkObjectClass *object_class = GTK_OBJECT_CLASS(klass);
  parent_class = static_cast<GtkButtonClass *>(gtk_type_class(GTK_TYPE_BUTTON));
  klass_signals[FONT_SET] =
      gtk_signal_new("font_set", GTK_RUN_FIRST, GTK_CLASS_TYPE(object_class),
                     GTK_SIGNAL_OFFSET(VorlaFontPickerClass, font_set),
                     g_cclosure_marshal_VOID__STRING, GTK_TYPE_NONE, 1, GTK_TYPE_STRING);
  klass->font_set = nullptr;
  object_class->destroy = vorla_font_picker_destroy;
  GTK_BUTTON_CLASS(klass)->clicked = vorla_font_picker_clicked;
}

void vorla_font_picker_init(VorlaFontPicker *gfp) {
  gfp->mode = VORLA_FONT_PICKER_MODE_PIXMAP;
  gfp->font_name = nullptr;
  gfp->preview_text = nullptr;
  gfp->use_font_in_label = FALSE;
  gfp->use_font_in_label_size = 0;
  gfp->show_size = TRUE;
  gfp->font_dialog = nullptr;
  gfp->inside = gfp->font_label = gfp->vsep = gfp->size_label = nullptr;
  gfp->title = g_strdup(tr("Pick a Font"));
  gtk_signal_connect(GTK_OBJECT(gfp), "remove", GTK_SIGNAL_FUNC(child_removed), nullptr);
  add_inside(gfp);
  vorla_font_picker_set_font_name(gfp, kDefaultFont);
  vorla_font_picker_set_preview_text(gfp, kDefaultPreview);
}

void vorla_font_picker_destroy(GtkObject *object) {
  vorla_return_if_fail(object != NULL);
  vorla_return_if_fail(VORLA_IS_FONT_PICKER (object));
  VorlaFontPicker *gfp = VORLA_FONT_PICKER(object);
  // Marks the picker as shut down for a click that comes after.
  vorla::first_destroy(object);
  vorla::clear(gfp->font_dialog, gtk_widget_destroy);
  vorla::clear(gfp->font_name, g_free);
  vorla::clear(gfp->preview_text, g_free);
  vorla::clear(gfp->title, g_free);
  vorla::chain_destroy(GTK_OBJECT_CLASS(parent_class), object);
}

void vorla_font_picker_clicked(GtkButton *button) try {
  VorlaFontPicker *gfp = VORLA_FONT_PICKER(button);
  // A picker held past its destroy opens no dialog that nothing would
  // close.
  if (vorla::destroyed(GTK_OBJECT(gfp))) return;
  if (!gfp->font_dialog) {
    gfp->font_dialog =
        gtk_font_selection_dialog_new(gfp->title ? vorla::utf8_text(gfp->title).c_str() : nullptr);
    if (gtk_grab_get_current()) gtk_window_set_modal(GTK_WINDOW(gfp->font_dialog), TRUE);
    GtkFontSelectionDialog *fsd = dialog_of(gfp);
    gtk_signal_connect(GTK_OBJECT(fsd->ok_button), "clicked", GTK_SIGNAL_FUNC(dialog_ok), gfp);
    gtk_signal_connect(GTK_OBJECT(fsd->cancel_button), "clicked", GTK_SIGNAL_FUNC(dialog_cancel),
                       gfp);
    gtk_signal_connect(GTK_OBJECT(fsd), "delete_event", GTK_SIGNAL_FUNC(dialog_delete), gfp);
    gtk_signal_connect(GTK_OBJECT(fsd), "destroy",
                       GTK_SIGNAL_FUNC(vorla_font_picker_dialog_destroy), gfp);
  }
  if (GTK_WIDGET_VISIBLE(gfp->font_dialog)) {
    if (gfp->font_dialog->window) gdk_window_raise(gfp->font_dialog->window);
    return;
  }
  // The dialog opens on the picker's screen, which may have changed since
  // it was last shown.
  gtk_window_set_screen(GTK_WINDOW(gfp->font_dialog), gtk_widget_get_screen(GTK_WIDGET(gfp)));
  put_back(gfp);
  keep(gfp);
  gtk_widget_show(gfp->font_dialog);
} catch (...) {
  vorla::caught(__func__);
}

}  // namespace

GtkWidget *vorla_font_picker_new(void) {
  return GTK_WIDGET(gtk_type_new(vorla_font_picker_get_type()));
}

// The title and the preview text come from callers and catalogues in the
// locale's encoding, the family from the font's Latin-1 name; GTK 2 shows
// only UTF-8, so the dialog and the labels get them converted.
void vorla_font_picker_set_title(VorlaFontPicker *gfp, const gchar *title) try {
  CHECK_GFP(gfp);
  gchar *copy = g_strdup(title);
  g_free(gfp->title);
  gfp->title = copy;
  if (gfp->font_dialog)
    gtk_window_set_title(GTK_WINDOW(gfp->font_dialog),
                         gfp->title ? vorla::utf8_text(gfp->title).c_str() : nullptr);
} catch (...) {
  vorla::caught(__func__);
}

VorlaFontPickerMode vorla_font_picker_get_mode(VorlaFontPicker *gfp) {
  CHECK_GFP_VAL(gfp, VORLA_FONT_PICKER_MODE_UNKNOWN);
  return gfp->mode;
}

void vorla_font_picker_set_mode(VorlaFontPicker *gfp, VorlaFontPickerMode mode) {
  CHECK_GFP(gfp);
  vorla_return_if_fail(mode != VORLA_FONT_PICKER_MODE_UNKNOWN);
  if (gfp->mode == mode) return;
  gfp->mode = mode;
  rebuild_inside(gfp);
}

void vorla_font_picker_fi_set_use_font_in_label(VorlaFontPicker *gfp, gboolean use_font_in_label,
                                                gint size) try {
  CHECK_GFP(gfp);
  if (gfp->mode != VORLA_FONT_PICKER_MODE_FONT_INFO) return;
  if (gfp->use_font_in_label == use_font_in_label && gfp->use_font_in_label_size == size) return;
  gfp->use_font_in_label = use_font_in_label;
  gfp->use_font_in_label_size = size;
  if (use_font_in_label)
    vorla_font_picker_label_use_font_in_label(gfp);
  else if (gfp->font_label)
    vorla::widget_use_core_font(gfp->font_label, nullptr);
} catch (...) {
  vorla::caught(__func__);
}

void vorla_font_picker_fi_set_show_size(VorlaFontPicker *gfp, gboolean show_size) {
  CHECK_GFP(gfp);
  if (gfp->mode != VORLA_FONT_PICKER_MODE_FONT_INFO || gfp->show_size == show_size) return;
  gfp->show_size = show_size;
  rebuild_inside(gfp);
}

void vorla_font_picker_uw_set_widget(VorlaFontPicker *gfp, GtkWidget *widget) {
  CHECK_GFP(gfp);
  if (gfp->mode != VORLA_FONT_PICKER_MODE_USER_WIDGET) return;
  // Removing the child on show would destroy the very widget to be added.
  if (widget && widget == gfp->inside) return;
  remove_inside(gfp);
  gfp->inside = widget;
  if (widget) gtk_container_add(GTK_CONTAINER(gfp), widget);
}

const gchar *vorla_font_picker_get_font_name(VorlaFontPicker *gfp) try {
  CHECK_GFP_VAL(gfp, NULL);
  if (gfp->font_dialog) {
    if (gchar *xlfd = vorla::font_selection_get_xlfd(dialog_of(gfp))) {
      g_free(gfp->font_name);
      gfp->font_name = xlfd;
    }
  }
  return gfp->font_name;
} catch (...) {
  return vorla::caught(__func__, nullptr);
}

GdkFont *vorla_font_picker_get_font(VorlaFontPicker *gfp) try {
  CHECK_GFP_VAL(gfp, NULL);
  return gfp->font_dialog ? vorla::font_selection_get_font(dialog_of(gfp)) : nullptr;
} catch (...) {
  return vorla::caught(__func__, nullptr);
}

void vorla_font_picker_set_font_name(VorlaFontPicker *gfp, const gchar *fontname) try {
  CHECK_GFP(gfp);
  vorla_return_if_fail(fontname != NULL);
  if (fontname != gfp->font_name) {
    gchar *copy = g_strdup(fontname);
    g_free(gfp->font_name);
    gfp->font_name = copy;
  }
  // The application's font is the one going back on an open dialog keeps.
  if (Kept *k = kept_of(gfp)) k->font = gfp->font_name;
  if (gfp->font_dialog) vorla::font_selection_set_xlfd(dialog_of(gfp), gfp->font_name);
} catch (...) {
  vorla::caught(__func__);
}

const gchar *vorla_font_picker_get_preview_text(VorlaFontPicker *gfp) {
  CHECK_GFP_VAL(gfp, NULL);
  if (gfp->font_dialog) {
    const gchar *text = gtk_font_selection_dialog_get_preview_text(dialog_of(gfp));
    if (text && text != gfp->preview_text) {
      gchar *copy = g_strdup(text);
      g_free(gfp->preview_text);
      gfp->preview_text = copy;
    }
  }
  return gfp->preview_text;
}

void vorla_font_picker_set_preview_text(VorlaFontPicker *gfp, const gchar *text) try {
  CHECK_GFP(gfp);
  vorla_return_if_fail(text != NULL);
  if (text != gfp->preview_text) {
    gchar *copy = g_strdup(text);
    g_free(gfp->preview_text);
    gfp->preview_text = copy;
  }
  if (Kept *k = kept_of(gfp)) k->text = gfp->preview_text;
  if (gfp->font_dialog)
    gtk_font_selection_dialog_set_preview_text(dialog_of(gfp),
                                               vorla::utf8_text(gfp->preview_text).c_str());
} catch (...) {
  vorla::caught(__func__);
}

GtkWidget *vorla_font_picker_create_inside(VorlaFontPicker *gfp) {
  switch (gfp->mode) {
    case VORLA_FONT_PICKER_MODE_PIXMAP: {
      GtkWidget *icon = vorla_stock_new_with_icon("Font");
      if (icon) gtk_widget_show(icon);
      return icon;
    }
    case VORLA_FONT_PICKER_MODE_FONT_INFO: {
      GtkWidget *box = gtk_hbox_new(FALSE, 0);
      keep_pointer(gtk_label_new(tr("Font")), &gfp->font_label);
      gtk_label_set_justify(GTK_LABEL(gfp->font_label), GTK_JUSTIFY_LEFT);
      gtk_box_pack_start(GTK_BOX(box), gfp->font_label, TRUE, TRUE, kLabelPadding);
      if (gfp->show_size) {
        keep_pointer(gtk_vseparator_new(), &gfp->vsep);
        gtk_box_pack_start(GTK_BOX(box), gfp->vsep, FALSE, FALSE, 0);
        keep_pointer(gtk_label_new("14"), &gfp->size_label);
        gtk_box_pack_start(GTK_BOX(box), gfp->size_label, FALSE, FALSE, kLabelPadding);
      }
      gtk_widget_show_all(box);
      return box;
    }
    default: return nullptr;
  }
}

void vorla_font_picker_update_font_info(VorlaFontPicker *gfp) try {
  if (!gfp->font_name) return;
  std::string family = field_of(gfp->font_name, kFamilyField);
  if (!family.empty() && g_ascii_islower(family[0])) family[0] = g_ascii_toupper(family[0]);
  if (gfp->font_label)
    gtk_label_set_text(GTK_LABEL(gfp->font_label), vorla::utf8_text(family).c_str());
  if (gfp->show_size && gfp->size_label)
    gtk_label_set_text(GTK_LABEL(gfp->size_label),
                       field_of(gfp->font_name, kPixelSizeField).c_str());
  if (gfp->use_font_in_label) vorla_font_picker_label_use_font_in_label(gfp);
} catch (...) {
  vorla::caught(__func__);
}

// A font that does not load at that size leaves the label as it was.
void vorla_font_picker_label_use_font_in_label(VorlaFontPicker *gfp) try {
  if (!gfp->font_label || !gfp->font_name) return;
  gchar *name = g_strdup(gfp->font_name);
  gchar size[21];
  g_snprintf(size, sizeof size, "%d", gfp->use_font_in_label_size);
  vorla_font_picker_font_set_attr(&name, size, kPixelSizeField);
  vorla::widget_use_core_font(gfp->font_label, name);
  g_free(name);
} catch (...) {
  vorla::caught(__func__);
}

void vorla_font_picker_font_extract_attr(const gchar *font, gchar *buf, gint n) {
  vorla_return_if_fail(font != NULL);
  vorla_return_if_fail(buf != NULL);
  const gchar *p = font;
  for (gint i = 0; i < n; ++i) {
    p = strchr(p, '-');
    if (!p) break;
    ++p;
  }
  if (!p || !*p) {
    strcpy(buf, kUnknownField);
    return;
  }
  size_t len = strcspn(p, "-");
  memcpy(buf, p, len);
  buf[len] = '\0';
}

void vorla_font_picker_font_set_attr(gchar **font, const gchar *attr, gint n) try {
  vorla_return_if_fail(font != NULL);
  vorla_return_if_fail(*font != NULL);
  vorla_return_if_fail(attr != NULL);
  const gchar *p = *font;
  for (gint i = 0; i < n; ++i) {
    p = strchr(p, '-');
    if (!p) return;
    ++p;
  }
  const gchar *rest = p + strcspn(p, "-");
  std::string replaced = std::string(*font, p - *font) + attr + rest;
  g_free(*font);
  *font = g_strdup(replaced.c_str());
} catch (...) {
  vorla::caught(__func__);
}

void vorla_font_picker_dialog_destroy(GtkWidget *widget, VorlaFontPicker *gfp) try {
  read_back(gfp, widget);
  gfp->font_dialog = nullptr;
} catch (...) {
  vorla::caught(__func__);
}
