// The stock registry (built-in and registered images under "icon.subtype"
// keys) and the VorlaStock image widget with its three looks: regular,
// disabled and focused, each made for the background it is shown on. The
// buttons and menu items built on them are in vorla-stock-button.cc, the
// accelerator dialog in vorla-stock-accel-dlg.cc.

#include "vorla-stock.h"

#include <gdk/gdkx.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/vorla-stock-images.h"
#include "framework/vorla-stock-logic.h"
#include "vorla-check.h"
#include "vorla-config.h"
#include "vorla-destroy.h"
#include "vorla-files.h"
#include "vorla-guard.h"
#include "vorla-i18n.h"
#include "vorla-screen-copy.h"
#include "vorla-type-register.h"

namespace {

namespace logic = vorla::stock;
using logic::rgb_size_fits;

// The same colour as kShapeR, kShapeG and kShapeB, in the type the image layer takes. The two must
// stay equal: blend_scale writes the one for transparent pixels, and the mask of the scaled result
// is then made from the other. Functions copy it into a local because the calls want a pointer
// they may write through.
const GdkImlibColor kMagenta = {255, 0, 255, 0};

// ---------------------------------------------------------------------------
// The built-in table: four groups of rows, registered when the registry is
// first used.

struct BuiltinRow {
  // Held by value because the menu names are put together at run time. The label below is a bare
  // pointer that the registry keeps after the rows are gone, so it has to be a string literal or
  // something else that outlives the process's use of it.
  std::string icon;
  const char *label;
  const char *image;  // the name of the drawn image it shows
  // One number serves for both width and height, so a scaled row comes out square whatever its
  // image measures.
  int scaled;         // the size it is shown at; 0 for the image's own
};

// Toolbar icons shown at their own size, in table order.
const char *const kToolbarIcons[] = {
    VORLA_N_("New"),           VORLA_N_("Save"),          VORLA_N_("Save As"),
    VORLA_N_("Revert"),        VORLA_N_("Cut"),           VORLA_N_("Help"),
    VORLA_N_("Print"),         VORLA_N_("Search"),        VORLA_N_("Search/Replace"),
    VORLA_N_("Back"),          VORLA_N_("Forward"),       VORLA_N_("First"),
    VORLA_N_("Last"),          VORLA_N_("Home"),          VORLA_N_("Stop"),
    VORLA_N_("Refresh"),       VORLA_N_("Undelete"),      VORLA_N_("Open"),
    VORLA_N_("Close"),         VORLA_N_("Copy"),          VORLA_N_("Paste"),
    VORLA_N_("Properties"),    VORLA_N_("Preferences"),   VORLA_N_("Scores"),
    VORLA_N_("Undo"),          VORLA_N_("Redo"),          VORLA_N_("Timer"),
    VORLA_N_("Timer Stopped"), VORLA_N_("Mail"),          VORLA_N_("Receive Mail"),
    VORLA_N_("Send Mail"),     VORLA_N_("Reply to Mail"), VORLA_N_("Forward Mail"),
    VORLA_N_("New Mail"),      VORLA_N_("Trash"),         VORLA_N_("Trash Full"),
    VORLA_N_("Spellchecker"),  VORLA_N_("Microphone"),    VORLA_N_("Volume"),
    VORLA_N_("Midi"),          VORLA_N_("Line In"),       VORLA_N_("Cdrom"),
    VORLA_N_("Book Red"),      VORLA_N_("Book Green"),    VORLA_N_("Book Blue"),
    VORLA_N_("Book Yellow"),   VORLA_N_("Book Open"),     VORLA_N_("Not"),
    VORLA_N_("Convert"),       VORLA_N_("Jump To"),       VORLA_N_("Multiple"),
    VORLA_N_("Quit"),          VORLA_N_("About"),         VORLA_N_("Up"),
    VORLA_N_("Down"),          VORLA_N_("Top"),           VORLA_N_("Bottom"),
    VORLA_N_("Attach"),        VORLA_N_("Font"),          VORLA_N_("Index"),
    VORLA_N_("Exec"),          VORLA_N_("Left"),          VORLA_N_("Right"),
    VORLA_N_("Center"),        VORLA_N_("Justify"),       VORLA_N_("Bold"),
    VORLA_N_("Italic"),        VORLA_N_("Underline"),     VORLA_N_("Strikeout")};

// Labelled toolbar icons, drawn at 24 and shown at 20.
const char *const kLabelledIcons[][2] = {{"Add", VORLA_N_("Add")},
                                         {"Clear", VORLA_N_("Clear")},
                                         {"Color Select", VORLA_N_("Select Color")},
                                         {"Remove", VORLA_N_("Remove")},
                                         {"Table Borders", VORLA_N_("Table Borders")},
                                         {"Table Fill", VORLA_N_("Table Fill")},
                                         {"Text Bulleted List", VORLA_N_("Bulleted List")},
                                         {"Text Numbered List", VORLA_N_("Numbered List")},
                                         {"Text Indent", VORLA_N_("Indent")},
                                         {"Text Unindent", VORLA_N_("Un-Indent")}};

// Button images, shown at 20: name, label, image.
const char *const kButtons[][3] = {{"Button_Ok", VORLA_N_("OK"), "Button_Ok"},
                                   {"Button_Apply", VORLA_N_("Apply"), "Button_Apply"},
                                   {"Button_Cancel", VORLA_N_("Cancel"), "Button_Cancel"},
                                   {"Button_Close", VORLA_N_("Close"), "Button_Close"},
                                   {"Button_Yes", VORLA_N_("Yes"), "Button_Yes"},
                                   {"Button_No", VORLA_N_("No"), "Button_No"},
                                   {"Button_Help", VORLA_N_("Help"), "Help"},
                                   {"Button_Next", VORLA_N_("Next"), "Forward"},
                                   {"Button_Prev", VORLA_N_("Prev"), "Back"},
                                   {"Button_Up", VORLA_N_("Up"), "Up"},
                                   {"Button_Down", VORLA_N_("Down"), "Down"},
                                   {"Button_Font", VORLA_N_("Font"), "Font"}};

// Menu images, shown at 16, each sharing the toolbar icon after "Menu_".
const char *const kMenuIcons[] = {"New",
                                  "Save",
                                  "Save As",
                                  "Revert",
                                  "Open",
                                  "Close",
                                  "Quit",
                                  "Cut",
                                  "Copy",
                                  "Paste",
                                  "Properties",
                                  "Preferences",
                                  "Undo",
                                  "Redo",
                                  "Print",
                                  "Search",
                                  "Search/Replace",
                                  "Back",
                                  "Forward",
                                  "First",
                                  "Last",
                                  "Home",
                                  "Stop",
                                  "Refresh",
                                  "Undelete",
                                  "Timer",
                                  "Timer Stopped",
                                  "Mail",
                                  "Receive Mail",
                                  "Send Mail",
                                  "Reply to Mail",
                                  "Forward Mail",
                                  "New Mail",
                                  "Trash",
                                  "Trash Full",
                                  "Spellchecker",
                                  "Microphone",
                                  "Line In",
                                  "Volume",
                                  "Midi",
                                  "Cdrom",
                                  "Book Red",
                                  "Book Green",
                                  "Book Blue",
                                  "Book Yellow",
                                  "Book Open",
                                  "Convert",
                                  "Jump To",
                                  "About",
                                  "",
                                  "Scores",
                                  "Up",
                                  "Down",
                                  "Top",
                                  "Bottom",
                                  "Attach",
                                  "Index",
                                  "Font",
                                  "Exec",
                                  "Left",
                                  "Right",
                                  "Center",
                                  "Justify",
                                  "Bold",
                                  "Italic",
                                  "Underline",
                                  "Strikeout"};

// Flattens the four groups into one list of rows. The list is needed just while the registry is
// filled: keys are copied from it, while labels and pixels are pointed to where they live
// permanently.
std::vector<BuiltinRow> builtin_rows() {
  std::vector<BuiltinRow> rows;
  for (const char *name : kToolbarIcons) rows.push_back({name, nullptr, name, 0});
  for (const auto &l : kLabelledIcons) rows.push_back({l[0], l[1], l[0], 20});
  for (const auto &b : kButtons) rows.push_back({b[0], b[1], b[2], 20});
  for (const char *name : kMenuIcons) {
    std::string icon = std::string("Menu_") + name;
    if (!*name) {
      // The empty name stands for the icon "Menu_", which has a picture of its own. Without this
      // case the row would ask for an image named "", and ensure_registry would stop at its
      // assertion.
      rows.push_back({icon, nullptr, "Menu_", 16});
    } else if (strcmp(name, "Scores") == 0) {
      // "Scores" is a toolbar icon too, but the menu item has its own drawing and is shown at 20
      // instead of the 16 of its neighbours.
      rows.push_back({icon, nullptr, "Menu_Scores", 20});
    } else {
      rows.push_back({icon, nullptr, name, 16});
    }
  }
  return rows;
}

// ---------------------------------------------------------------------------
// The registry.

GHashTable *registry = nullptr;

// Makes the registry key. A NULL subtype means the regular one, so key_of("New", NULL) and
// key_of("New", VORLA_STOCK_PIXMAP_REGULAR) give the same string, and callers may pass either.
std::string key_of(const char *icon, const char *subtype) {
  return std::string(icon) + "." + (subtype ? subtype : VORLA_STOCK_PIXMAP_REGULAR);
}

// Stores a copy of the key but the caller's entry itself. The table has no destroy functions, so
// both stay allocated, and an entry must remain valid for as long as lookups can return it. The
// registry has to exist already: outside ensure_registry, callers see to that by calling lookup
// first.
void insert(const std::string &key, VorlaStockIconRecord *entry) {
  g_hash_table_insert(registry, g_strdup(key.c_str()), entry);
}

// Fills the table on the first lookup and returns at once on later ones. Because the built-in rows
// go in before a caller can register anything, registering a built-in name fails and
// vorla_stock_pixmap_change is the way to replace one.
void ensure_registry() {
  if (registry) return;
  registry = g_hash_table_new(g_str_hash, g_str_equal);
  for (const BuiltinRow &row : builtin_rows()) {
    const vorla::stock::BuiltinImage *image = vorla::stock::builtin_image(row.image);
    // A row that names a picture builtin_image does not know is a mistake in the tables above, so
    // it stops here and not later at a NULL image.
    vorla_assert(image != NULL);
    auto *entry = g_new0(VorlaStockIconRecord, 1);
    entry->imlib_s.type = VORLA_STOCK_PIXMAP_TYPE_IMLIB_SCALED;
    entry->imlib_s.width = image->width;
    entry->imlib_s.height = image->height;
    entry->imlib_s.label = const_cast<gchar *>(row.label);
    // The pixels are borrowed, not copied. This works because the built-in images live until the
    // process ends, and the entry may be used until then.
    entry->imlib_s.rgb_data = image->rgb.data();
    entry->imlib_s.shape_color = kMagenta;
    // A row with 0 gets the source size, which lets build_pixmap skip the scaler. "Add", drawn at
    // 24 with 20 in its row, gets width 24 and scaled_width 20.
    entry->imlib_s.scaled_width = row.scaled ? row.scaled : image->width;
    entry->imlib_s.scaled_height = row.scaled ? row.scaled : image->height;
    insert(key_of(row.icon.c_str(), VORLA_STOCK_PIXMAP_REGULAR), entry);
  }
}

// The entry of icon.subtype; with fallback, the icon's regular entry when
// that subtype has none.
VorlaStockIconRecord *lookup(const char *icon, const char *subtype, int fallback) {
  // Every access to the table by name comes through here first, which is what makes the built-in
  // images available without a start-up call.
  ensure_registry();
  auto *entry = static_cast<VorlaStockIconRecord *>(
      g_hash_table_lookup(registry, key_of(icon, subtype).c_str()));
  // The result does not tell whether it is the subtype asked for or the regular entry standing in.
  // A caller that cares, as build_pixmap does for the disabled look, has to ask again without the
  // fallback.
  if (!entry && fallback)
    entry = static_cast<VorlaStockIconRecord *>(
        g_hash_table_lookup(registry, key_of(icon, VORLA_STOCK_PIXMAP_REGULAR).c_str()));
  return entry;
}

// An image file for an icon name: the name itself when it exists, else the
// installed pixmap of that name. Caller frees.
char *image_path_for(const char *icon) {
  // A name relative to the current folder is kept as the file it names
  // now: the looks are built from it later, maybe from another folder.
  if (vorla_file_exists(icon)) {
    // An absolute name is good as it is. Otherwise "icons/a.xpm" used while in /tmp is stored as
    // /tmp/icons/a.xpm, which still names the same file after a chdir.
    if (g_path_is_absolute(icon)) return g_strdup(icon);
    gchar *cwd = g_get_current_dir();
    gchar *path = g_build_filename(cwd, icon, NULL);
    g_free(cwd);
    return path;
  }
  return vorla_pixmap_file(icon);
}

// An image-layer image of an entry at its source size, or NULL.
GdkImlibImage *image_of_entry(const VorlaStockIconRecord *entry) {
  // The result belongs to the caller, who destroys it with gdk_imlib_destroy_image. It may be NULL
  // because loading failed or because the entry is of a kind handled by the default case, so
  // callers test for it.
  switch (entry->type) {
    case VORLA_STOCK_PIXMAP_TYPE_DATA:
      return gdk_imlib_create_image_from_xpm_data(entry->data.xpm_data);
    case VORLA_STOCK_PIXMAP_TYPE_FILE:
    case VORLA_STOCK_PIXMAP_TYPE_PATH: return gdk_imlib_load_image(entry->path.filename);
    case VORLA_STOCK_PIXMAP_TYPE_IMLIB:
    case VORLA_STOCK_PIXMAP_TYPE_IMLIB_SCALED:
      // Scaled entries are read through entry->imlib as well, which relies on both records having
      // width, height and rgb_data in the same place. The scaled size is ignored here: "Add" comes
      // out at 24, not 20.
      return gdk_imlib_create_image_from_data(entry->imlib.rgb_data, nullptr, entry->imlib.width,
                                              entry->imlib.height);
    default: return nullptr;
  }
}

// ---------------------------------------------------------------------------
// Building one look of an image.

GdkColor background_of(GtkWidget *reference, GtkStateType state) {
  // Returns a copy, so the colour stays usable if the widget's style is replaced later. The
  // channels are 16 bits wide and are cut to 8 where pixels or keys need it.
  GtkStyle *style = gtk_widget_get_style(reference);
  return style->bg[state];
}

// Shade mode 0 blends on true-colour and grey visuals, where halving the
// distance to the background gives a real colour; elsewhere it stipples.
bool blends(GdkVisual *visual, int shade) {
  // 2 forces blending and 1 forces the stipple whatever the visual is. Any other number behaves
  // like 0 and lets the visual decide.
  if (shade == 2) return true;
  if (shade == 1) return false;
  return visual->type == GDK_VISUAL_TRUE_COLOR || visual->type == GDK_VISUAL_STATIC_GRAY ||
         visual->type == GDK_VISUAL_GRAYSCALE;
}

// Gives an image widget's pixmap the disabled look, in place: halfway
// towards the background, or a stipple of the background over every other
// pixel. The mask stays as it was.
void build_disabled_pixmap(GtkWidget *window, GtkStateType state, VorlaPixmap *gpixmap) {
  vorla_return_if_fail(window != NULL);
  // A picture that failed to load or render leaves a widget without a pixmap, and then there is
  // nothing to dim.
  if (!gpixmap->pixmap) return;
  int shade = vorla_config_get_int("/Vorla/Icons/Shade=0");
  GdkColor bg = background_of(window, state);
  gint w, h;
  gdk_drawable_get_size(gpixmap->pixmap, &w, &h);
  GdkGC *gc = gdk_gc_new(gpixmap->pixmap);
  if (blends(gdk_imlib_get_visual(), shade)) {
    // The pixmap lives in the X server, so it is read back into client memory, changed there and
    // drawn over itself. The colormap is needed to turn its pixel values into RGB.
    GdkPixbuf *pb = gdk_pixbuf_get_from_drawable(nullptr, gpixmap->pixmap, gdk_imlib_get_colormap(),
                                                 0, 0, 0, 0, w, h);
    if (pb) {
      int n = gdk_pixbuf_get_n_channels(pb), stride = gdk_pixbuf_get_rowstride(pb);
      guchar *pixels = gdk_pixbuf_get_pixels(pb);
      const guint16 bgc[3] = {bg.red, bg.green, bg.blue};
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          // Rows may be padded and pixels may have three or four channels, so the address uses the
          // pixbuf's own stride and channel count. The loop below changes the first three channels
          // and leaves an alpha channel alone.
          guchar *p = pixels + gsize(y) * stride + x * n;
          // Multiplying by 257 spreads 8 bits over 16, so 255 becomes 65535 and compares properly
          // with the style's colours. With a background of 54998 (214 in 8 bits), black gives
          // 54998 - 27499 = 27499, which is 107 after the shift, and white gives 60266, which is
          // 235.
          for (int k = 0; k < 3; ++k)
            p[k] = guchar(logic::blend_channel(guint16(p[k] * 257), bgc[k]) >> 8);
        }
      gdk_draw_pixbuf(gpixmap->pixmap, gc, pb, 0, 0, 0, 0, w, h, GDK_RGB_DITHER_NORMAL, 0, 0);
      g_object_unref(pb);
    }
  } else {
    gdk_gc_set_rgb_fg_color(gc, &bg);
    // The start column alternates between 0 and 1, which makes a checkerboard: row 0 paints x = 0,
    // 2, 4 and row 1 paints x = 1, 3, 5.
    for (int y = 0; y < h; ++y)
      for (int x = y % 2; x < w; x += 2) gdk_draw_point(gpixmap->pixmap, gc, x, y);
  }
  g_object_unref(gc);
}

// A new image widget of icon.subtype for a reference widget (or none) in a
// state.
GtkWidget *build_pixmap(GtkWidget *window, GtkStateType state, const char *icon,
                        const char *subtype) {
  // With the fallback on, an icon that has just a regular entry can still be built in the other
  // looks. NULL comes back when neither the subtype nor the regular entry exists.
  VorlaStockIconRecord *entry = lookup(icon, subtype, 1);
  if (!entry) return nullptr;
  GdkImlibColor magenta = kMagenta;
  GtkWidget *made = nullptr;
  switch (entry->type) {
    case VORLA_STOCK_PIXMAP_TYPE_DATA:
      // An entry that gives no size is shown at the image's own.
      if (entry->data.width > 0 && entry->data.height > 0)
        made = vorla_pixmap_new_from_xpm_d_at_size(entry->data.xpm_data, entry->data.width,
                                                   entry->data.height);
      else
        made = vorla_pixmap_new_from_xpm_d(entry->data.xpm_data);
      break;
    case VORLA_STOCK_PIXMAP_TYPE_FILE:
    case VORLA_STOCK_PIXMAP_TYPE_PATH:
      made = vorla_pixmap_new_from_file(entry->path.filename);
      break;
    case VORLA_STOCK_PIXMAP_TYPE_IMLIB:
      // The const_cast is there because the call takes a pointer to writable bytes. Built-in and
      // sized entries share their pixels, so a change made through this pointer would show in
      // other icons.
      made =
          vorla_pixmap_new_from_rgb_d_shaped(const_cast<guchar *>(entry->imlib.rgb_data), nullptr,
                                             entry->imlib.width, entry->imlib.height, &magenta);
      break;
    case VORLA_STOCK_PIXMAP_TYPE_IMLIB_SCALED: {
      const VorlaStockIconImlibScaled &s = entry->imlib_s;
      guchar *rgb = const_cast<guchar *>(s.rgb_data);
      // An image shown at its own size skips the scaler, so its pixels stay exact and its edges
      // are not mixed with a background colour.
      if (s.width == s.scaled_width && s.height == s.scaled_height) {
        made = vorla_pixmap_new_from_rgb_d_shaped(rgb, nullptr, s.width, s.height, &magenta);
      } else if (vorla_config_get_bool("/Vorla/Icons/ImlibResize=false")) {
        // This setting hands the scaling to the pixmap code, which gets the magenta key but no
        // background colour. The look then does not depend on the reference widget, unlike the
        // result of blend_scale below.
        made = vorla_pixmap_new_from_rgb_d_shaped_at_size(
            rgb, nullptr, s.width, s.height, s.scaled_width, s.scaled_height, &magenta);
      } else if (logic::rgb_size_fits(guint64(MAX(s.width, 0)), guint64(MAX(s.height, 0))) &&
                 logic::rgb_size_fits(guint64(MAX(s.scaled_width, 0)),
                                      guint64(MAX(s.scaled_height, 0)))) {
        // The scaler keeps the last background for callers without a widget.
        static guchar last_bg[3] = {214, 214, 214};
        if (window) {
          // Remembering the colour means that a call without a widget gets the background of the
          // latest call that had one, and the grey 214 before the first such call. Its result
          // therefore depends on the order of calls.
          GdkColor bg = background_of(window, state);
          last_bg[0] = guchar(bg.red >> 8);
          last_bg[1] = guchar(bg.green >> 8);
          last_bg[2] = guchar(bg.blue >> 8);
        }
        // From 24 to 20 pixels the step is 24 * 256 / 20 = 307, so a target pixel covers about 1.2
        // source pixels each way. Target column 1 starts at 307, which is source column 1 plus
        // 51/256: it takes 205 parts of column 1 and 102 of column 2, 307 together.
        std::vector<guchar> scaled = logic::blend_scale(s.rgb_data, s.width, s.height,
                                                        s.scaled_width, s.scaled_height, last_bg);
        // The edges are already mixed with the background, but target pixels that saw nothing
        // except magenta are still magenta, so the same key gives the scaled picture its mask.
        made = vorla_pixmap_new_from_rgb_d_shaped(scaled.data(), nullptr, s.scaled_width,
                                                  s.scaled_height, &magenta);
      }
      // When the size check above refuses the entry, made is still NULL here and the caller gets
      // no widget. Negative sizes are raised to 0 for that check, since as unsigned numbers they
      // would turn into huge ones.
      break;
    }
    case VORLA_STOCK_PIXMAP_TYPE_GPIXMAP:
      made = vorla_pixmap_new_from_vorla_pixmap(entry->gpixmap.pixmap);
      break;
    default:
      // No operation builds an image from a widget entry; such an icon shows
      // nothing.
      return nullptr;
  }
  // Dims the picture just when it came from the regular entry. A registered disabled image is
  // shown as drawn, because checkfor, which has no fallback, finds it. A focused look without an
  // entry of its own is the regular picture, scaled against the background of its state.
  if (made && !vorla_stock_pixmap_checkfor(icon, subtype) && subtype &&
      strcmp(subtype, VORLA_STOCK_PIXMAP_DISABLED) == 0)
    build_disabled_pixmap(window ? window : made, state, VORLA_PIXMAP(made));
  return made;
}

// ---------------------------------------------------------------------------
// VorlaStock.

VorlaPixmapClass *parent_class = nullptr;

// The widget whose background the image is blended with: the nearest
// button, menu item (both paint their own background for each state) or
// windowed ancestor. GTK 2 buttons and boxes draw on their toplevel's
// window, so a walk that only stops at another window would always end at
// the toplevel.
GtkWidget *reference_of(VorlaStock *stock) {
  // Without a parent yet, the widget's own style has to do. Once it is packed somewhere, the next
  // state change or expose compares the new background's key and rebuilds the look if it differs.
  GtkWidget *w = GTK_WIDGET(stock)->parent;
  if (!w) return GTK_WIDGET(stock);
  // The walk also ends at a widget that has no parent, so the result is never NULL. It starts at
  // the parent, which means that a window of the stock widget's own does not count.
  while (w->parent && !GTK_IS_BUTTON(w) && !GTK_IS_MENU_ITEM(w) && !gtk_widget_get_has_window(w))
    w = w->parent;
  return w;
}

// Destroying the look breaks its ties with GTK, and the unref then drops the reference
// select_variant took. stock->current is a borrowed pointer to one of the three looks, so a caller
// has to reset it before releasing the one it points to.
void release_variant(VorlaPixmap **variant) {
  vorla::clear(*variant, [](VorlaPixmap *pixmap) {
    gtk_widget_destroy(GTK_WIDGET(pixmap));
    g_object_unref(pixmap);
  });
}

// Copies a look into the pixmap and mask of the widget's own base part, which the parent class's
// expose handler draws. The look itself stays untouched, so going back to it later takes just
// another copy and no rebuilding.
void vorla_stock_paint(VorlaStock *stock, VorlaPixmap *pixmap) {
  vorla_return_if_fail(stock != NULL);
  vorla_return_if_fail(pixmap != NULL);
  vorla_return_if_fail(VORLA_IS_STOCK(stock));
  vorla_return_if_fail(VORLA_IS_PIXMAP(pixmap));
  VorlaPixmap *own = &stock->pixmap;
  GtkWidget *widget = GTK_WIDGET(stock);
  gint w = 0, h = 0;
  if (pixmap->pixmap) gdk_drawable_get_size(pixmap->pixmap, &w, &h);
  gint ow = 0, oh = 0;
  if (own->pixmap) gdk_drawable_get_size(own->pixmap, &ow, &oh);
  // A missing pixmap counts as 0 x 0. The first paint of a 24 x 24 look is therefore a resize, and
  // so is a change to a look without a picture, which makes the old pixmap go away below.
  bool resized = ow != w || oh != h;
  // A picture that went to the widget's screen (another than the image
  // layer's, whose pictures the looks are) is made again from the look.
  bool moved = own->pixmap && pixmap->pixmap &&
               gdk_drawable_get_screen(own->pixmap) != gdk_drawable_get_screen(pixmap->pixmap);
  // The mask goes with the pixmap because it has the same size and screen. When neither changed,
  // both are reused and just drawn over, which saves a round of allocation on ordinary state
  // changes.
  if (own->pixmap && (resized || moved)) {
    gdk_pixmap_unref(own->pixmap);
    own->pixmap = nullptr;
    if (own->mask) gdk_bitmap_unref(own->mask);
    own->mask = nullptr;
  }
  if (pixmap->pixmap) {
    if (!own->pixmap) {
      // A look is normally not placed in a window, so it has no GdkWindow to ask, and the image
      // layer's visual gives the depth. The depth must match the look's pixmap, or the copy below
      // would be refused.
      GdkWindow *vw = GTK_WIDGET(pixmap)->window;
      GdkVisual *visual = vw ? gdk_drawable_get_visual(vw) : gdk_imlib_get_visual();
      own->pixmap = gdk_pixmap_new(nullptr, w, h, visual->depth);
      // A pixmap created with an explicit depth and no drawable has no colormap, which later RGB
      // drawing and the move to another screen need.
      gdk_drawable_set_colormap(own->pixmap, gdk_imlib_get_colormap());
    }
    GdkGC *gc = gdk_gc_new(own->pixmap);
    gdk_draw_drawable(own->pixmap, gc, pixmap->pixmap, 0, 0, 0, 0, w, h);
    g_object_unref(gc);
  }
  if (pixmap->mask) {
    // Masks are one bit deep. An existing one can be drawn over, since it would have been dropped
    // above had the size changed.
    if (!own->mask) own->mask = gdk_pixmap_new(nullptr, w, h, 1);
    GdkGC *gc = gdk_gc_new(own->mask);
    gdk_draw_drawable(own->mask, gc, pixmap->mask, 0, 0, 0, 0, w, h);
    g_object_unref(gc);
  } else if (own->mask) {
    // The new look is fully opaque. Keeping the previous mask would cut it to the shape of the
    // look before it.
    gdk_bitmap_unref(own->mask);
    own->mask = nullptr;
  }
  // The copying above has to happen on the image layer's screen, where the looks are, so the move
  // comes last. After a move, the next change of look finds differing screens and starts from a
  // new pixmap.
  vorla::move_pixmap_to_screen(&own->pixmap, &own->mask, gdk_imlib_get_colormap(),
                               gtk_widget_get_colormap(widget));
  if (gtk_widget_get_has_window(widget) && widget->window) {
    // A window of its own is as large as the image it shows: one of
    // another size gets a window of that size, which the allocation that
    // follows centres again.
    if (resized) gdk_window_resize(widget->window, MAX(w, 1), MAX(h, 1));
    // A NULL mask removes the shape, so a window that was cut out for the previous look becomes a
    // full rectangle again.
    gtk_widget_shape_combine_mask(widget, own->mask, 0, 0);
  }
  // A new size needs a new allocation, which leads to a redraw as well. With the same size,
  // repainting is enough and the surrounding layout is not computed again.
  if (resized)
    gtk_widget_queue_resize(widget);
  else
    gtk_widget_queue_draw(widget);
}

// Picks the look for the present state and background, builds it if needed and paints it if it is
// not the one shown. It is cheap to call when nothing changed, which is why state changes, exposes
// and vorla_stock_set_icon can all go through it.
void select_variant(VorlaStock *stock) {
  // There is no icon before the first successful vorla_stock_set_icon, nor after destroy, and GTK
  // may still report state changes at those times.
  if (!stock->icon) return;
  GtkWidget *widget = GTK_WIDGET(stock);
  GtkWidget *reference = reference_of(stock);
  GtkStateType state = GtkStateType(gtk_widget_get_state(widget));
  GdkColor bg = background_of(reference, state);
  // The key has 8 bits a channel, so 0xD6D6 and 0xD6FF both count as 0xD6 and share a look.
  // Colours that close would not give visibly different pictures.
  guint32 key = logic::colour_key(bg.red, bg.green, bg.blue);
  VorlaPixmap **variant;
  guint32 *variant_key;
  const char *subtype;
  // Being under the pointer is tested first. Of the remaining states, a widget that is
  // insensitive, itself or through a parent, gets the disabled look, and others such as active and
  // selected use the regular one on their own background.
  if (state == GTK_STATE_PRELIGHT) {
    variant = &stock->focused;
    variant_key = &stock->focused_bg;
    subtype = VORLA_STOCK_PIXMAP_FOCUSED;
  } else if (gtk_widget_is_sensitive(widget)) {
    variant = &stock->regular;
    variant_key = &stock->regular_bg;
    subtype = VORLA_STOCK_PIXMAP_REGULAR;
  } else {
    variant = &stock->disabled;
    variant_key = &stock->disabled_bg;
    subtype = VORLA_STOCK_PIXMAP_DISABLED;
  }
  // The look was blended for another background, so it is made again. current must be cleared
  // first: the new look could be allocated at the old address, compare equal to current and then
  // not be painted.
  if (*variant && *variant_key != key) {
    if (stock->current == *variant) stock->current = nullptr;
    release_variant(variant);
  }
  *variant_key = key;
  if (!*variant) {
    GtkWidget *made = build_pixmap(reference, state, stock->icon, subtype);
    // When no look can be built, the widget keeps whatever picture it had. The slot stays empty,
    // so the next call tries again.
    if (!made) return;
    *variant = VORLA_PIXMAP(g_object_ref_sink(made));
  }
  // Painting queues a redraw, and the expose handler calls back into this function. This test ends
  // the circle: the second time round the look is already current.
  if (*variant != stock->current) {
    stock->current = *variant;
    vorla_stock_paint(stock, *variant);
  }
}

// A GtkObject's destroy handler can run more than once, so each step has to leave a state in which
// repeating it does nothing. Clearing the icon also turns later calls of select_variant into
// no-ops.
void vorla_stock_destroy(GtkObject *object) {
  vorla_return_if_fail(object != NULL);
  vorla_return_if_fail(VORLA_IS_STOCK(object));
  VorlaStock *stock = VORLA_STOCK(object);
  stock->current = nullptr;
  release_variant(&stock->regular);
  release_variant(&stock->disabled);
  release_variant(&stock->focused);
  vorla::clear(stock->icon, g_free);
  vorla::chain_destroy(GTK_OBJECT_CLASS(parent_class), object);
}

void vorla_stock_state_changed(GtkWidget *widget, GtkStateType) try {
  // GTK calls this from C code, through which a C++ exception must not pass. The handler around
  // the whole function is there for that reason, as in the other entry points.
  select_variant(VORLA_STOCK(widget));
} catch (...) {
  vorla::caught(__func__);
}

// GTK 2 has no draw slot: the variant is brought up to date before each
// expose instead.
gint vorla_stock_expose(GtkWidget *widget, GdkEventExpose *event) try {
  vorla_return_val_if_fail(widget != NULL, FALSE);
  vorla_return_val_if_fail(VORLA_IS_STOCK(widget), FALSE);
  // A theme change is noticed here, since no handler for style changes is installed: the new
  // background gives another key, and the look is rebuilt before the parent class draws it.
  select_variant(VORLA_STOCK(widget));
  return GTK_WIDGET_CLASS(parent_class)->expose_event(widget, event);
} catch (...) {
  return vorla::caught(__func__, FALSE);
}

void vorla_stock_class_init(VorlaStockClass *klass) {
  // Has to be set before a widget of the class exists, because destroy and expose pass their calls
  // on through it.
  parent_class = VORLA_PIXMAP_CLASS(gtk_type_class(vorla_pixmap_get_type()));
  GTK_OBJECT_CLASS(klass)->destroy = vorla_stock_destroy;
  GtkWidgetClass *widget_class = GTK_WIDGET_CLASS(klass);
  widget_class->state_changed = vorla_stock_state_changed;
  widget_class->expose_event = vorla_stock_expose;
}

// The three background keys need no start value. select_variant compares a key just when its look
// exists, and it stores the key before it builds the look.
void vorla_stock_init(VorlaStock *stock) {
  stock->regular = stock->disabled = stock->focused = stock->current = nullptr;
  stock->icon = nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// The VorlaStock type and the registry functions.

VORLA_DEFINE_TYPE(vorla_stock_get_type, VorlaStock, VorlaStockClass, VORLA_TYPE_PIXMAP,
                  vorla_stock_class_init, vorla_stock_init)

GtkWidget *vorla_stock_new(void) { return GTK_WIDGET(gtk_type_new(vorla_stock_get_type())); }

GtkWidget *vorla_stock_new_with_icon(const char *icon) {
  vorla_return_val_if_fail(icon != NULL, NULL);
  GtkWidget *w = vorla_stock_new();
  if (!vorla_stock_set_icon(VORLA_STOCK(w), icon)) {
    // An unregistered name is no use to the caller, so the widget made a moment ago is destroyed
    // again. It has no parent or other owner that would do it.
    vorla::destroy_unowned(w);
    return nullptr;
  }
  return w;
}

gboolean vorla_stock_set_icon(VorlaStock *stock, const char *icon) try {
  vorla_return_val_if_fail(stock != NULL, FALSE);
  vorla_return_val_if_fail(VORLA_IS_STOCK(stock), FALSE);
  vorla_return_val_if_fail(icon != NULL, FALSE);
  // Tested before anything is changed, so a refused name leaves the widget with its present icon.
  // The regular entry is the one that counts, because the other looks can be made from it.
  if (!vorla_stock_pixmap_checkfor(icon, VORLA_STOCK_PIXMAP_REGULAR)) return FALSE;
  // Setting the same icon again keeps the looks, even if its entry was replaced with
  // vorla_stock_pixmap_change meanwhile. Passing stock->icon itself also ends here, before the
  // string is freed below.
  if (stock->icon && strcmp(stock->icon, icon) == 0) return TRUE;
  g_free(stock->icon);
  stock->icon = g_strdup(icon);
  stock->current = nullptr;
  release_variant(&stock->regular);
  release_variant(&stock->disabled);
  release_variant(&stock->focused);
  // Builds the look now, so the widget has a size to ask for before its first expose. TRUE tells
  // that the name is registered, not that a picture could be made.
  select_variant(stock);
  return TRUE;
} catch (...) {
  return vorla::caught(__func__, FALSE);
}

// The first argument is not used: the background comes from the widget's ancestors, found anew
// whenever a look is chosen.
GtkWidget *vorla_stock_pixmap_widget_new(GtkWidget *, const char *icon) {
  return vorla_stock_new_with_icon(icon);
}

GtkWidget *vorla_stock_pixmap_widget(GtkWidget *, const char *icon) try {
  vorla_return_val_if_fail(icon != NULL, NULL);
  if (vorla_stock_pixmap_checkfor(icon, VORLA_STOCK_PIXMAP_REGULAR))
    return vorla_stock_new_with_icon(icon);
  // The name is not registered, so it is tried as a file. The entry made below takes over the path
  // string and keeps it, and the next call with this name finds that entry at once.
  char *path = image_path_for(icon);
  if (!path) return nullptr;
  auto *entry = g_new0(VorlaStockIconRecord, 1);
  entry->path.type = VORLA_STOCK_PIXMAP_TYPE_PATH;
  entry->path.filename = path;
  vorla_stock_pixmap_register(icon, VORLA_STOCK_PIXMAP_REGULAR, entry);
  return vorla_stock_new_with_icon(icon);
} catch (...) {
  return vorla::caught(__func__, nullptr);
}

GtkWidget *vorla_stock_pixmap_widget_at_size(GtkWidget *, const char *icon, guint width,
                                             guint height) try {
  vorla_return_val_if_fail(icon != NULL, NULL);
  // An empty or oversized image could never be shown; refused before a
  // name is registered for it.
  vorla_return_val_if_fail(rgb_size_fits(width, height), NULL);
  // Built without a fixed buffer, so long names never run into each other.
  char *sized = g_strdup_printf("%s%ux%u", icon, width, height);
  // Frees the name on each way out, including an exception. That is fine after registering too,
  // since the registry holds its own copy of the key.
  std::unique_ptr<char, decltype(&g_free)> sized_guard(sized, g_free);
  if (vorla_stock_pixmap_checkfor(sized, VORLA_STOCK_PIXMAP_REGULAR))
    return vorla_stock_new_with_icon(sized);
  // A size is part of the name, so "Add" at 48 x 48 becomes an icon of its own called "Add48x48",
  // and asking for it a second time finds it above.
  VorlaStockIconRecord *base = vorla_stock_pixmap_checkfor(icon, VORLA_STOCK_PIXMAP_REGULAR);
  auto *entry = g_new0(VorlaStockIconRecord, 1);
  entry->imlib_s.type = VORLA_STOCK_PIXMAP_TYPE_IMLIB_SCALED;
  entry->imlib_s.scaled_width = gint(width);
  entry->imlib_s.scaled_height = gint(height);
  if (base && (base->type == VORLA_STOCK_PIXMAP_TYPE_IMLIB ||
               base->type == VORLA_STOCK_PIXMAP_TYPE_IMLIB_SCALED)) {
    // Takes the source picture, not the size the base icon is shown at: "Add" at 48 is scaled from
    // the 24 pixel drawing and not from its 20 pixel look. The pixels are shared with the base
    // entry, so replacing that entry later does not change sized icons already made.
    entry->imlib_s.width = base->imlib.width;
    entry->imlib_s.height = base->imlib.height;
    entry->imlib_s.rgb_data = base->imlib.rgb_data;
    entry->imlib_s.shape_color = base->imlib.shape_color;
  } else {
    char *path = image_path_for(icon);
    // Noted before the path is freed, to tell two failures apart: a name without a file gives a
    // quiet NULL, while a file that cannot be loaded is also logged.
    bool found = path != nullptr;
    GdkImlibImage *im = found ? gdk_imlib_load_image(path) : nullptr;
    g_free(path);
    if (!im) {
      g_free(entry);
      if (found) vorla_check_failed("im != NULL");
      return nullptr;
    }
    entry->imlib_s.width = im->rgb_width;
    entry->imlib_s.height = im->rgb_height;
    // The image is destroyed right after this, so the entry needs its own copy: 3 bytes a pixel,
    // or 1728 for 24 x 24. It stays allocated together with the entry.
    entry->imlib_s.rgb_data =
        static_cast<guchar *>(g_memdup(im->rgb_data, guint(im->rgb_width * im->rgb_height * 3)));
    entry->imlib_s.shape_color = im->shape_color;
    gdk_imlib_destroy_image(im);
  }
  // The entry must be complete by now, because the call below looks the name up and builds a look
  // from it straight away.
  vorla_stock_pixmap_register(sized, VORLA_STOCK_PIXMAP_REGULAR, entry);
  return vorla_stock_new_with_icon(sized);
} catch (...) {
  return vorla::caught(__func__, nullptr);
}

void vorla_stock_pixmap_widget_set_icon(GtkWidget *widget, const char *icon) {
  vorla_stock_set_icon(VORLA_STOCK(widget), icon);
  g_warning(
      "vorla_stock_pixmap_widget_set_icon is depreciated.\n"
      "\t\tPlease use vorla_stock_set_icon instead.");
}

GtkWidget *vorla_stock_pixmap(GtkWidget *window, const char *icon, const char *subtype) try {
  vorla_return_val_if_fail(icon != NULL, NULL);
  // Only raw RGB data is made without a widget; the checks are this
  // function's own, so the caller's log names the call it made.
  VorlaStockIconRecord *entry = lookup(icon, subtype, 1);
  if (!entry) return nullptr;
  if (entry->type != VORLA_STOCK_PIXMAP_TYPE_IMLIB &&
      entry->type != VORLA_STOCK_PIXMAP_TYPE_IMLIB_SCALED) {
    // Entries of other kinds are refused without a widget, with a message in the log. Raw RGB ones
    // can do without, since build_pixmap then falls back on the last background colour.
    vorla_return_val_if_fail(window != NULL, NULL);
    vorla_return_val_if_fail(GTK_IS_WIDGET(window), NULL);
  }
  GtkStateType state = window ? GtkStateType(gtk_widget_get_state(window)) : GTK_STATE_NORMAL;
  return build_pixmap(window, state, icon, subtype);
} catch (...) {
  return vorla::caught(__func__, nullptr);
}

gint vorla_stock_pixmap_register(const char *icon, const char *subtype,
                                 VorlaStockIconRecord *entry) try {
  vorla_return_val_if_fail(icon != NULL, FALSE);
  // Looks without the fallback, so that an icon with a regular entry can still be given a disabled
  // or focused one. The lookup also creates the registry, which insert depends on.
  vorla_return_val_if_fail(NULL == lookup(icon, subtype, 0), FALSE);
  vorla_return_val_if_fail(entry != NULL, FALSE);
  // From here on the registry uses the caller's entry itself, so it must not be freed or live on
  // the stack. After a FALSE result the entry still belongs to the caller.
  insert(key_of(icon, subtype), entry);
  return TRUE;
} catch (...) {
  return vorla::caught(__func__, FALSE);
}

gint vorla_stock_pixmap_change(const char *icon, const char *subtype,
                               VorlaStockIconRecord *entry) try {
  vorla_return_val_if_fail(icon != NULL, FALSE);
  vorla_return_val_if_fail(NULL != lookup(icon, subtype, 0), FALSE);
  vorla_return_val_if_fail(entry != NULL, FALSE);
  gpointer key = nullptr, old = nullptr;
  // Fetches the key string the table already holds, so that storing the new entry needs no second
  // copy. The old entry is not freed here, and sized icons may still point to its pixels. Widgets
  // that have built their looks keep them.
  g_hash_table_lookup_extended(registry, key_of(icon, subtype).c_str(), &key, &old);
  // The key string stays; only its entry changes.
  g_hash_table_insert(registry, key, entry);
  return TRUE;
} catch (...) {
  return vorla::caught(__func__, FALSE);
}

VorlaStockIconRecord *vorla_stock_pixmap_checkfor(const char *icon, const char *subtype) try {
  vorla_return_val_if_fail(icon != NULL, NULL);
  return lookup(icon, subtype, 0);
} catch (...) {
  return vorla::caught(__func__, nullptr);
}

GtkWidget *vorla_stock_transparent_window(const char *icon, const char *subtype) try {
  vorla_return_val_if_fail(icon != NULL, NULL);
  VorlaStockIconRecord *entry = lookup(icon, subtype, 1);
  if (!entry) return nullptr;
  GdkImlibImage *im = image_of_entry(entry);
  if (!im) return nullptr;
  // The window must have the image layer's colormap and visual, because X refuses a background
  // pixmap whose depth differs from the window's. The pop after creation keeps other new widgets
  // from getting it too.
  gtk_widget_push_colormap(gdk_imlib_get_colormap());
  GtkWidget *window = gtk_window_new(GTK_WINDOW_POPUP);
  gtk_widget_pop_colormap();
  gtk_widget_set_size_request(window, im->rgb_width, im->rgb_height);
  // Creates the X window without showing it, since the background and the shape can be set just on
  // a window that exists. Showing it is left to the caller.
  gtk_widget_realize(window);
  gdk_window_resize(window->window, im->rgb_width, im->rgb_height);
  GdkImlibColor magenta = kMagenta;
  // Has to come before the rendering, which makes the mask from this colour.
  gdk_imlib_set_image_shape(im, &magenta);
  if (gdk_imlib_render(im, im->rgb_width, im->rgb_height)) {
    gdk_window_set_back_pixmap(window->window, im->pixmap, FALSE);
    gtk_widget_shape_combine_mask(window, im->shape_mask, 0, 0);
  }
  // The window no longer needs the image: the server keeps what it uses of the background and the
  // shape. If rendering failed, the window is returned all the same, with neither set.
  gdk_imlib_destroy_image(im);
  return window;
} catch (...) {
  return vorla::caught(__func__, nullptr);
}

void vorla_stock_pixmap_gdk(const char *icon, const char *subtype, GdkPixmap **pixmap,
                            GdkBitmap **mask) try {
  vorla_return_if_fail(icon != NULL);
  vorla_return_if_fail(pixmap != NULL);
  vorla_return_if_fail(mask != NULL);
  *pixmap = nullptr;
  *mask = nullptr;
  VorlaStockIconRecord *entry = lookup(icon, subtype, 1);
  // Both results were set to NULL before this, so a caller can test them after a failure, whether
  // the icon is unknown, its image cannot be loaded or the rendering fails.
  vorla_return_if_fail(entry != NULL);
  GdkImlibImage *im = image_of_entry(entry);
  vorla_return_if_fail(im != NULL);
  GdkImlibColor magenta = kMagenta;
  gdk_imlib_set_image_shape(im, &magenta);
  // The picture has its source size and is not blended with a background, as there is no widget to
  // take one from. Moving the pixmap and mask out hands them to the caller, so destroying the
  // image below does not free them.
  if (gdk_imlib_render(im, im->rgb_width, im->rgb_height)) {
    *pixmap = gdk_imlib_move_image(im);
    *mask = gdk_imlib_move_mask(im);
  }
  gdk_imlib_destroy_image(im);
} catch (...) {
  vorla::caught(__func__);
}
