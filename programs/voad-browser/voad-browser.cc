// voad-browser: the directory browser and activator of CORBA servers.
//
//   voad-browser --activate-id ID | --activate-repo-id REPO-ID
//   new-object REPO-ID       (the same program under a second name)
//     activate a server and print its object's stringified reference;
//   voad-browser
//     a window that lists every installable server, shows whether it runs
//     (is bound in the display's naming service) and activates the
//     selected one.

#include <errno.h>
#include <gtk/gtk.h>
#include <libintl.h>
#include <popt.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "gdk_imlib.h"
#include "vorla-app-helper.h"
#include "vorla-app.h"
#include "vorla-dialog-util.h"
#include "vorla-files.h"
#include "vorla-utf8-text.h"
#include "vorlorb.h"

// Looks the text up in the catalog at run time, while N_ leaves it as it is and just marks it for
// translation. Static tables use N_, since the catalog is not bound yet when they are initialised;
// kTitles goes through _ later, where the titles are shown.
#define _(text) gettext(text)
#define N_(text) (text)

namespace {

// Both are filled by the option parsing inside vorlorb_corba_init_with_options and stay null when
// their option is not given, which is how main picks its mode.
char *activate_id = nullptr;
char *activate_repo_id = nullptr;

const struct poptOption options[] = {
    {"activate-id", 'i', POPT_ARG_STRING, &activate_id, 0, N_("VOAD ID of the server to activate"),
     N_("ID")},
    {"activate-repo-id", 'r', POPT_ARG_STRING, &activate_repo_id, 0,
     N_("Repository ID of the server to activate"), N_("REPO-ID")},
    POPT_TABLEEND};

// kActiveColumn is the index of "Active?" in kTitles. The texts that refresh_server_list puts in a
// row follow the same order, so a moved column has to move in all three places.
enum { kColumns = 6, kActiveColumn = 1 };
const char *const kTitles[kColumns] = {N_("Server ID"), N_("Active?"), N_("Description"),
                                       N_("Repo ID"),   N_("Type"),    N_("Location Info")};

CORBA::ORB_ptr the_orb = CORBA::ORB::_nil();
// Owns the entries that the rows of the list point to as their row data; it is replaced on each
// refresh, so no entry pointer may be kept across one.
VoadServerList *server_list = nullptr;
VorlaApp *browser = nullptr;
guint status_context = 0;

// Both stay null when the picture is not found; the row then goes without one.
struct Picture {
  GdkPixmap *pixmap = nullptr;
  GdkBitmap *mask = nullptr;
};
Picture yes, no;

void load_picture(const char *name, Picture *picture) {
  gchar *path = vorla_pixmap_file(name);
  if (path) gdk_imlib_load_file_to_pixmap(path, &picture->pixmap, &picture->mask);
  g_free(path);
}

const char *type_name(int type) {
  switch (type) {
    case VOAD_SERVER_SHLIB: return "shlib";
    case VOAD_SERVER_EXE: return "exe";
    case VOAD_SERVER_RELAY: return "relay";
    default: return "";
  }
}

// A cell's text: the description files are written by hand, in any
// encoding, and the list shows UTF-8 only.
std::string shown_text(const char *text) { return vorla::utf8_text(text ? text : ""); }

// The width of a text as the list draws it.
int text_width(GtkWidget *list, const char *text) {
  // The layout comes from the widget, so the text is measured in the font the list uses.
  PangoLayout *layout = gtk_widget_create_pango_layout(list, text);
  int width = 0;
  pango_layout_get_pixel_size(layout, &width, nullptr);
  g_object_unref(layout);
  return width;
}

// GTK 2 keeps the auto_shrink of gtk_window_set_policy without its effect:
// a window that may shrink keeps its size when its request changes. The
// browser's window snaps to its request, as under GTK 1.2.
void snap_to_request(VorlaApp *app) {
  if (!app) return;
  GtkRequisition request;
  gtk_widget_size_request(GTK_WIDGET(app), &request);
  gtk_window_resize(GTK_WINDOW(app), request.width, request.height);
}

void quit(GtkWidget *, gpointer) { gtk_main_quit(); }

// TRUE keeps GTK from destroying the window itself: the main loop ends and main returns, which
// ends the program.
gboolean closed(GtkWidget *, GdkEvent *, gpointer) {
  gtk_main_quit();
  return TRUE;
}

}  // namespace

// Declared ahead because the toolbar table takes their addresses. The second argument is the list
// widget, handed over as the callback data when the toolbar is created.
void refresh_server_list(GtkWidget *, GtkWidget *list);
void activate_selected_server(GtkWidget *, GtkWidget *list);

namespace {

VorlaUIInfo file_menu[] = {
    {VORLA_APP_UI_ITEM, N_("E_xit"), nullptr, reinterpret_cast<gpointer>(quit), nullptr, nullptr,
     VORLA_APP_PIXMAP_STOCK, "Menu_Quit", 0, GdkModifierType(0), nullptr},
    {VORLA_APP_UI_ENDOFINFO, nullptr, nullptr, nullptr, nullptr, nullptr, VORLA_APP_PIXMAP_NONE,
     nullptr, 0, GdkModifierType(0), nullptr}};

VorlaUIInfo main_menu[] = {{VORLA_APP_UI_SUBTREE, N_("_File"), nullptr, file_menu, nullptr, nullptr,
                            VORLA_APP_PIXMAP_NONE, nullptr, 0, GdkModifierType(0), nullptr},
                           {VORLA_APP_UI_ENDOFINFO, nullptr, nullptr, nullptr, nullptr, nullptr,
                            VORLA_APP_PIXMAP_NONE, nullptr, 0, GdkModifierType(0), nullptr}};

VorlaUIInfo toolbar[] = {{VORLA_APP_UI_ITEM, N_("Activate"), N_("Start this server"),
                          reinterpret_cast<gpointer>(activate_selected_server), nullptr, nullptr,
                          VORLA_APP_PIXMAP_STOCK, "Exec", 0, GdkModifierType(0), nullptr},
                         {VORLA_APP_UI_ITEM, N_("Refresh"), N_("Refresh the server list"),
                          reinterpret_cast<gpointer>(refresh_server_list), nullptr, nullptr,
                          VORLA_APP_PIXMAP_STOCK, "Refresh", 0, GdkModifierType(0), nullptr},
                         {VORLA_APP_UI_ENDOFINFO, nullptr, nullptr, nullptr, nullptr, nullptr,
                          VORLA_APP_PIXMAP_NONE, nullptr, 0, GdkModifierType(0), nullptr}};

}  // namespace

// Active means bound under its name. The server itself is not called, so one that hangs does not
// hold up the list; activation is stricter and also asks whether the object still exists.
gboolean server_is_active(CosNaming::NamingContext_ptr root, const VoadServerEntry *entry,
                          CORBA::Environment *) {
  if (CORBA::is_nil(root)) return FALSE;
  CosNaming::Name name;
  vorlorb_server_name(entry->server_id, &name);
  try {
    CORBA::Object_var found = root->resolve(name);
    return !CORBA::is_nil(found);
  } catch (const CORBA::Exception &) {
    return FALSE;  // not bound, or no naming service: not active
  }
}

void refresh_server_list(GtkWidget *, GtkWidget *list) {
  GtkCList *clist = GTK_CLIST(list);
  gtk_clist_freeze(clist);
  // The rows go before server_list is freed, because their row data point into it.
  gtk_clist_clear(clist);
  vorlorb_server_list_free(server_list);
  server_list = vorlorb_server_list_get();
  CosNaming::NamingContext_var root = vorlorb_name_service_get();
  CORBA::Environment ev;
  int widths[kColumns] = {0};

  // The array is null when no description was found at all.
  if (!server_list->list) {
    vorla_warning_dialog(
        _("I couldn't find any installed services.  Either you don't have\n"
          "any services installed or I don't know the path to find them.\n"
          "In either case, please check your VORLA installation."));
  } else {
    // The array ends with a zeroed entry. A server that offers no repository id has an empty
    // vector there, not a null one, so it does not end the loop early.
    for (VoadServerEntry *e = server_list->list; e->repo_ids; ++e) {
      gchar *repo_ids = g_strjoinv(",", e->repo_ids);
      // The strings own the converted texts and must outlive the texts array, which merely points
      // into them. The active column stays empty, as its cell takes a picture.
      const std::string shown[kColumns] = {
          shown_text(e->server_id),   "",
          shown_text(e->description), shown_text(repo_ids),
          type_name(e->type),         shown_text(e->location_info)};
      const char *texts[kColumns];
      for (int c = 0; c < kColumns; ++c) texts[c] = shown[c].c_str();
      int row = gtk_clist_append(clist, const_cast<gchar **>(texts));
      gtk_clist_set_row_data(clist, row, e);
      const Picture &p = server_is_active(root, e, &ev) ? yes : no;
      if (p.pixmap) gtk_clist_set_pixmap(clist, row, kActiveColumn, p.pixmap, p.mask);
      for (int c = 0; c < kColumns; ++c)
        if (texts[c] && *texts[c]) widths[c] = MAX(widths[c], text_width(list, texts[c]));
      g_free(repo_ids);
    }
  }

  int total = 0;
  for (int c = 0; c < kColumns; ++c) {
    // A column is as wide as its widest text or its title. With texts up to 80 pixels and a title
    // of 60, the column gets 84 and the total grows by 80; the six margins, 24 pixels together,
    // come out of the 50 added to the total below.
    widths[c] = MAX(widths[c], text_width(list, _(kTitles[c])));
    gtk_clist_set_column_width(clist, c, widths[c] + 4);
    total += widths[c];
  }
  // No wider than the screen: X cannot make windows or pixmaps past its
  // 16-bit sizes, and a list wider than the screen is scrolled anyway.
  gtk_widget_set_usize(list, MIN(total + 50, gdk_screen_get_width(gtk_widget_get_screen(list))),
                       300);
  // Has to follow the new size request above, since the window is resized to what its contents ask
  // for now.
  snap_to_request(browser);
  gtk_clist_thaw(clist);
}

void activate_selected_server(GtkWidget *, GtkWidget *list) {
  GtkCList *clist = GTK_CLIST(list);
  if (!clist->selection) return;
  auto *entry = static_cast<VoadServerEntry *>(
      gtk_clist_get_row_data(clist, GPOINTER_TO_INT(clist->selection->data)));
  if (!entry) return;
  // With no flags a server that already answers is used as it is. One of type shlib is otherwise
  // loaded into the browser's own process and lives no longer than it.
  CORBA::Object_var server = vorlorb_server_activate(entry, 0, nullptr);
  if (CORBA::is_nil(server)) return;
  CORBA::String_var ior = the_orb->object_to_string(server);
  GtkStatusbar *status = GTK_STATUSBAR(browser->statusbar);
  // Takes the previous message off first, so that repeated activations do not pile up on the
  // status bar's stack.
  gtk_statusbar_pop(status, status_context);
  gtk_statusbar_push(status, status_context, "Server activated.");
  printf("%s\n", static_cast<const char *>(ior));
  // The browser runs on after this, and output to a pipe or a file would otherwise sit in the
  // buffer.
  fflush(stdout);
  // Comes last: it frees server_list, and entry with it.
  refresh_server_list(nullptr, list);
}

GtkWidget *create_browser_window(CORBA::ORB_ptr, CORBA::Environment *) {
  GtkWidget *app = vorla_app_new("voad-browser", _("VORLA Object Activation Directory Browser"));
  browser = VORLA_APP(app);
  gtk_window_set_policy(GTK_WINDOW(app), TRUE, TRUE, TRUE);
  gtk_signal_connect(GTK_OBJECT(app), "delete_event", GTK_SIGNAL_FUNC(closed), nullptr);

  // Needed before the first refresh, which puts them into the rows.
  load_picture("yes.xpm", &yes);
  load_picture("no.xpm", &no);

  // The list is created with the image layer's visual and colormap, so that the pixmaps rendered
  // by that layer match its window's depth.
  gtk_widget_push_visual(gdk_imlib_get_visual());
  gtk_widget_push_colormap(gdk_imlib_get_colormap());
  gchar *titles[kColumns];
  for (int c = 0; c < kColumns; ++c) titles[c] = const_cast<gchar *>(_(kTitles[c]));
  GtkWidget *list = gtk_clist_new_with_titles(kColumns, titles);
  gtk_widget_pop_colormap();
  gtk_widget_pop_visual();

  GtkWidget *scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_AUTOMATIC,
                                 GTK_POLICY_AUTOMATIC);
  gtk_container_add(GTK_CONTAINER(scrolled), list);
  vorla_app_set_contents(browser, scrolled);

  // The list is passed as the callback data, so it has to exist before the menus and the toolbar.
  vorla_app_create_menus_with_data(browser, main_menu, list);
  vorla_app_create_toolbar_with_data(browser, toolbar, list);

  GtkWidget *status = gtk_statusbar_new();
  vorla_app_set_statusbar(browser, status);
  gtk_widget_show_all(app);

  status_context =
      gtk_statusbar_get_context_id(GTK_STATUSBAR(browser->statusbar), "GtkStatusbar API sucks");
  // Needs the browser, the pictures and the list in place, so it ends the set-up.
  refresh_server_list(nullptr, list);
  return app;
}

int main(int argc, char **argv) {
  bindtextdomain("vorla-libs", VORLA_LOCALEDIR);
  // Makes this the domain that gettext searches when _ names none.
  textdomain("vorla-libs");

  CORBA::Environment ev;
  // Takes GTK's and the ORB's own options out of argc and argv, so new-object finds its repository
  // id in argv[1] even when --display came before it. No context is asked for, so the call frees
  // it.
  the_orb = vorlorb_corba_init_with_options("voad-browser", "1.0.7", &argc, argv, options, 0,
                                            nullptr, 0, &ev);

  CORBA::Object_var server = CORBA::Object::_nil();
  // The program's name without its folder: "/usr/bin/new-object" gives "new-object", and a name
  // without a slash is taken whole.
  const char *base = strrchr(argv[0], '/');
  base = base ? base + 1 : argv[0];
  // The options win over the program's name, and a server id over a repository id.
  if (activate_id) {
    server = vorlorb_server_activate_with_id(nullptr, activate_id, 0, nullptr);
  } else if (activate_repo_id) {
    server = vorlorb_server_activate_with_repo_id(nullptr, activate_repo_id, 0, nullptr);
  } else if (strcmp(base, "new-object") == 0) {
    if (argc < 2) {
      printf("Usage: new-object <repo ID>\n");
      return 1;
    }
    server = vorlorb_server_activate_with_repo_id(nullptr, argv[1], 0, nullptr);
  } else {
    create_browser_window(the_orb, &ev);
    gtk_main();
  }

  // Skipped after the browser window closes, since server is still nil then.
  if (!CORBA::is_nil(server) && !CORBA::is_nil(the_orb)) {
    CORBA::String_var ior = the_orb->object_to_string(server);
    printf("%s\n", static_cast<const char *>(ior));
    // A reference that did not reach the caller (a full disk, say) is a
    // failure.
    bool flushed = fflush(stdout) == 0;
    // The flush can succeed although an earlier write failed; errno may no longer tell of that
    // failure, so EIO is reported instead.
    if (!flushed || ferror(stdout)) {
      fprintf(stderr, "Error writing output: %s\n", g_strerror(flushed ? EIO : errno));
      return 1;
    }
  }
  return 0;
}
