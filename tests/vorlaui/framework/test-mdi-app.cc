// An application of the MDI session tests. With "--save notebook" or
// "--save toplevel" it builds an arrangement of two documents in three
// views, places and sizes its windows, saves the interface's state and
// syncs the store; with "--restore" it rebuilds the interface from the
// store. Either way it then describes what stands on the screen, one
// line per fact:
//
//   mode N
//   window X Y WIDTH HEIGHT views NAME... shows NAME
//   active NAME
//
// and exits. The windows are listed in the interface's order.

#include <gdk/gdkx.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "mdi-test-docs.h"
#include "vorla-config.h"
#include "vorla-init.h"
#include "vorla-mdi-session.h"

namespace {

using mdi_test::view_name;

const char kSection[] = "/vorla-test-mdi/State";

struct Placement {
  int x, y, width, height;
};

void settle() {
  for (int i = 0; i < 20; ++i) {
    gdk_display_sync(gdk_display_get_default());
    while (gtk_events_pending()) gtk_main_iteration();
    g_usleep(20000);
  }
}

void place(VorlaApp *app, const Placement &p) {
  gtk_window_move(GTK_WINDOW(app), p.x, p.y);
  gtk_window_resize(GTK_WINDOW(app), p.width, p.height);
}

// Two documents: Alpha with two views, Beta with one. In notebook mode
// the first window holds Alpha and Beta, the second Alpha again, and the
// first shows Alpha; in toplevel mode each view has its window and Beta's
// is the active one.
void build(VorlaMDI *mdi, VorlaMDIMode mode) {
  vorla_mdi_set_mode(mdi, mode);
  VorlaMDIChild *alpha = mdi_test::new_doc("Alpha");
  VorlaMDIChild *beta = mdi_test::new_doc("Beta");
  vorla_mdi_add_child(mdi, alpha);
  vorla_mdi_add_child(mdi, beta);
  vorla_mdi_add_view(mdi, alpha);
  vorla_mdi_add_view(mdi, beta);
  vorla_mdi_add_toplevel_view(mdi, alpha);
  const Placement placements[] = {{20, 30, 300, 220}, {340, 40, 280, 200}, {100, 260, 300, 200}};
  int i = 0;
  for (GList *l = mdi->windows; l; l = l->next) place(VORLA_APP(l->data), placements[i++]);
  settle();
  auto *first_alpha = GTK_WIDGET(alpha->views->data);
  auto *beta_view = GTK_WIDGET(beta->views->data);
  vorla_mdi_set_active_view(mdi, mode == VORLA_MDI_NOTEBOOK ? first_alpha : beta_view);
  settle();
}

void describe(VorlaMDI *mdi) {
  printf("mode %d\n", mdi->mode);
  for (GList *l = mdi->windows; l; l = l->next) {
    VorlaApp *app = VORLA_APP(l->data);
    gint x = 0, y = 0, wx, wy, width = 0, height = 0, depth;
    gdk_window_get_origin(GTK_WIDGET(app)->window, &x, &y);
    gdk_window_get_geometry(GTK_WIDGET(app)->window, &wx, &wy, &width, &height, &depth);
    std::string views;
    if (mdi->mode == VORLA_MDI_NOTEBOOK) {
      for (GtkWidget *page : mdi_test::pages(app->contents)) views += " " + view_name(page);
    } else if (app->contents) {
      views = " " + view_name(app->contents);
    }
    GtkWidget *shown = vorla_mdi_get_view_from_window(mdi, app);
    printf("window %d %d %d %d views%s shows %s\n", x, y, width, height, views.c_str(),
           shown ? view_name(shown).c_str() : "-");
  }
  GtkWidget *active = vorla_mdi_get_active_view(mdi);
  printf("active %s\n", active ? view_name(active).c_str() : "-");
  fflush(stdout);
}

}  // namespace

int main(int argc, char **argv) {
  std::vector<char *> args = {argv[0], const_cast<char *>("--sm-disable")};
  vorla_init("vorla-test-mdi", "1.0", static_cast<int>(args.size()), args.data());
  VorlaMDI *mdi = VORLA_MDI(vorla_mdi_new("vorla-test-mdi", "Test"));
  g_object_ref_sink(mdi);
  if (argc == 3 && strcmp(argv[1], "--save") == 0) {
    build(mdi, strcmp(argv[2], "toplevel") == 0 ? VORLA_MDI_TOPLEVEL : VORLA_MDI_NOTEBOOK);
    vorla_mdi_save_state(mdi, kSection);
    vorla_config_sync();
  } else if (argc == 2 && strcmp(argv[1], "--restore") == 0) {
    if (!vorla_mdi_restore_state(mdi, kSection, mdi_test::doc_from_config)) {
      printf("nothing saved\n");
      return 1;
    }
    settle();
  } else {
    fprintf(stderr, "usage: %s --save notebook|toplevel | --restore\n", argv[0]);
    return 2;
  }
  describe(mdi);
  return 0;
}
