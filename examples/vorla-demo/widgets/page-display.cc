// The display widgets page: a dial, clocks, an animation, a process bar, a
// wizard, a text pager, a link button, the about box and score dialog, and
// a host name lookup.

#include <arpa/inet.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "demo.h"
#include "gtk-clock.h"
#include "gtkdial.h"
#include "vorla-about.h"
#include "vorla-animator.h"
#include "vorla-dns.h"
#include "vorla-guru.h"
#include "vorla-href.h"
#include "vorla-less.h"
#include "vorla-procbar.h"
#include "vorla-scores.h"

namespace {

// Small builder functions each make one demonstration, and the page function puts them in titled
// frames, row by row, inside a scrolled window. Once built, the page lives through callbacks:
// button clicks drive the stopwatch and the dialogs, a periodic callback feeds the load bar, and
// Enter in the entry starts a name lookup whose answer arrives in a second callback. In each frame
// the child sits in an alignment that stretches it to the full size, and the margin is set on that
// alignment, so the child's own border width stays untouched.
GtkWidget *framed(const char *title, GtkWidget *child) {
  GtkWidget *frame = gtk_frame_new(title);
  GtkWidget *pad = gtk_alignment_new(0.5, 0.5, 1.0, 1.0);
  gtk_container_set_border_width(GTK_CONTAINER(pad), 4);
  gtk_container_add(GTK_CONTAINER(pad), child);
  gtk_container_add(GTK_CONTAINER(frame), pad);
  return frame;
}

GtkWidget *dial_and_value() {
  // The dial and the scale share this adjustment, so moving one moves the other. The page size of
  // 0 lets the value reach the upper bound of 100 itself.
  GtkObject *adj = gtk_adjustment_new(30, 0, 100, 1, 10, 0);
  GtkWidget *box = gtk_vbox_new(FALSE, 4);
  GtkWidget *dial = gtk_dial_new(GTK_ADJUSTMENT(adj));
  gtk_widget_set_size_request(dial, 110, 100);
  gtk_dial_set_update_policy(GTK_DIAL(dial), GTK_UPDATE_DELAYED);
  gtk_box_pack_start(GTK_BOX(box), dial, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(box), gtk_hscale_new(GTK_ADJUSTMENT(adj)), FALSE, FALSE, 0);
  return box;
}

// The state is read before the clock is switched, and the label then names the next action: a
// running clock is stopped and the button says "Start". A timer of -1 means that the clock stands
// still.
void toggle_stopwatch(GtkWidget *button, gpointer clock) {
  bool running = GTK_CLOCK(clock)->timer != -1;
  if (running)
    gtk_clock_stop(GTK_CLOCK(clock));
  else
    gtk_clock_start(GTK_CLOCK(clock));
  gtk_button_set_label(GTK_BUTTON(button), running ? "Start" : "Stop");
}

GtkWidget *clocks() {
  GtkWidget *box = gtk_vbox_new(FALSE, 4);
  GtkWidget *wall = gtk_clock_new(GTK_CLOCK_REALTIME);
  gtk_box_pack_start(GTK_BOX(box), wall, FALSE, FALSE, 0);
  GtkWidget *watch = gtk_clock_new(GTK_CLOCK_INCREASING);
  gtk_box_pack_start(GTK_BOX(box), watch, FALSE, FALSE, 0);
  GtkWidget *button = gtk_button_new_with_label("Start");
  g_signal_connect(button, "clicked", G_CALLBACK(toggle_stopwatch), watch);
  gtk_box_pack_start(GTK_BOX(box), button, FALSE, FALSE, 0);
  GtkWidget *countdown = gtk_clock_new(GTK_CLOCK_DECREASING);
  gtk_clock_set_seconds(GTK_CLOCK(countdown), 90);
  gtk_box_pack_start(GTK_BOX(box), countdown, FALSE, FALSE, 0);
  return box;
}

// A ball that rolls across the frame and back, drawn frame by frame.
GtkWidget *rolling_ball() {
  constexpr int kSize = 48, kFrames = 8, kBall = 14;
  GtkWidget *animator = vorla_animator_new_with_size(kSize, kSize);
  for (int f = 0; f < kFrames; ++f) {
    // The colours start white and the alpha at 0, so pixels outside the ball stay transparent.
    std::vector<guchar> rgb(kSize * kSize * 3, 0xff);
    std::vector<guchar> alpha(kSize * kSize, 0);
    // The centre moves from 7 to 41, which keeps a ball of radius 7 inside the 48 pixels.
    // Multiplying before dividing matters in integers: frame 7 gives 7 + 7 * 34 / 7 = 41, while 34
    // / 7 taken first would be 4 and stop the ball at 35.
    int cx = kBall / 2 + f * (kSize - kBall) / (kFrames - 1), cy = kSize / 2;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        int dx = x - cx, dy = y - cy;
        // Compares squared distances, so no root is needed: a pixel belongs to the ball if dx * dx
        // + dy * dy is at most 49.
        if (dx * dx + dy * dy > (kBall / 2) * (kBall / 2)) continue;
        guchar *p = &rgb[(y * kSize + x) * 3];
        // Red grows with the frame number, from 0x20 to 0x20 + 0x18 * 7 = 0xc8, which still fits a
        // byte; more frames could overflow it.
        p[0] = guchar(0x20 + 0x18 * f), p[1] = 0x40, p[2] = 0xc0;
        alpha[y * kSize + x] = 0xff;
      }
    GdkImlibImage *im = gdk_imlib_create_image_from_data(rgb.data(), alpha.data(), kSize, kSize);
    vorla_animator_append_frame_from_imlib(VORLA_ANIMATOR(animator), im, 0, 0, 80);
    gdk_imlib_destroy_image(im);
  }
  // Ping-pong plays the frames backwards after the last one, so the way back needs no frames of
  // its own.
  vorla_animator_set_loop_type(VORLA_ANIMATOR(animator), VORLA_ANIMATOR_LOOP_PING_PONG);
  vorla_animator_start(VORLA_ANIMATOR(animator));
  return animator;
}

// One colour for each share of the load, in the order in which new_load fills in the values after
// the leading 0. The length must agree with the count of 4 given to the bar.
GdkColor load_colours[] = {{0, 0x3000, 0x9000, 0x3000},
                           {0, 0xd000, 0xa000, 0x2000},
                           {0, 0xc000, 0x3000, 0x3000},
                           {0, 0x4000, 0x4000, 0x4000}};

// A made-up load of user, system, waiting and idle time.
gint new_load(gpointer bar) {
  static guint tick = 0;
  ++tick;
  // The remainders keep the shares moving within fixed ranges: the first stays within 30 to 69,
  // the second within 10 to 22, and the third is 0 or 5. Tick 1 gives 37, 13, 5 and 40; tick 6
  // gives 32, 13, 0 and 40. The shares need not add up to 100.
  guint values[] = {0, 30 + tick * 7 % 40, 10 + tick * 3 % 15, tick * 5 % 10, 40};
  vorla_proc_bar_set_values(VORLA_PROC_BAR(bar), values);
  return TRUE;
}

GtkWidget *load_meter() {
  GtkWidget *bar = vorla_proc_bar_new(gtk_label_new("Load "), 4, load_colours, new_load);
  gtk_widget_set_size_request(VORLA_PROC_BAR(bar)->bar, 160, 14);
  // The bar is passed as its own callback data, since new_load finds the bar to update only
  // through that pointer.
  vorla_proc_bar_start(VORLA_PROC_BAR(bar), 700, bar);
  return bar;
}

GtkWidget *wizard() {
  GtkWidget *guru = vorla_guru_new("Set-up", nullptr, nullptr);
  const char *pages[][2] = {{"Welcome", "This wizard has three pages."},
                            {"Choices", "Back goes to the page before."},
                            {"Done", "Finish ends the wizard."}};
  // A row added to the table becomes a page without further change, but the welcome text states
  // the number of pages and has to follow.
  for (auto &p : pages) vorla_guru_append_page(VORLA_GURU(guru), p[0], gtk_label_new(p[1]));
  return guru;
}

GtkWidget *pager() {
  GtkWidget *less = vorla_less_new();
  vorla_less_set_fixed_font(VORLA_LESS(less), TRUE);
  vorla_less_show_string(VORLA_LESS(less),
                         "A read-only text pager.\n\n"
                         "It shows files, the output of commands, streams and\n"
                         "strings like this one, optionally in a fixed-width\n"
                         "font. The right mouse button opens its menu.\n");
  gtk_widget_set_size_request(less, 380, 120);
  return less;
}

void show_about(GtkWidget *, gpointer) {
  // The null entry marks the end of the list, as no length is passed.
  const gchar *authors[] = {"Ada Example", "Bo Sample", nullptr};
  gtk_widget_show(vorla_about_new("vorla demo", "1.0", "Copyright 2001 The vorla authors", authors,
                                  "What the vorla libraries can do, one page per area.", nullptr));
}

void show_scores(GtkWidget *, gpointer) {
  // The names, scores and times are parallel arrays: index i is one player in all three, and the
  // count of 3 below must match their length. The times lie 86400 seconds, one day, apart.
  gchar *names[] = {const_cast<gchar *>("alice"), const_cast<gchar *>("bob"),
                    const_cast<gchar *>("carol")};
  gfloat scores[] = {98.5f, 71.25f, 12.0f};
  time_t times[] = {981203682, 981290082, 981376482};
  GtkWidget *dialog = vorla_scores_new(3, names, scores, times, 0);
  vorla_scores_set_logo_label_title(VORLA_SCORES(dialog), "Demo game");
  vorla_scores_set_current_player(VORLA_SCORES(dialog), 1);
  gtk_widget_show(dialog);
}

void show_address(guint32 ip_addr, gpointer label) {
  char text[INET_ADDRSTRLEN] = "";
  inet_ntop(AF_INET, &ip_addr, text, sizeof text);
  gtk_label_set_text(GTK_LABEL(label), ip_addr ? text : "not found");
  // Drops the reference that look_up took for this answer.
  g_object_unref(label);
}

void look_up(GtkWidget *entry, gpointer label) {
  static bool started = false;
  // Looked for on every request and before the start-up below, so a helper installed later is
  // found without restarting the demo. Only its presence matters here, so the path is freed
  // unused.
  gchar *helper = g_find_program_in_path("dns-helper");
  if (!helper) {
    gtk_label_set_text(GTK_LABEL(label), "no dns-helper on PATH");
    return;
  }
  g_free(helper);
  // The static flag limits the start-up to one call, however many names are looked up.
  if (!started) vorla_dns_init(1);
  started = true;
  gtk_label_set_text(GTK_LABEL(label), "looking up...");
  // The answer may come after the page is gone, so the request holds its own reference to the
  // label. The reference and the interim text come before the lookup, so that an answer given at
  // once is neither left without a label nor overwritten.
  g_object_ref(label);
  vorla_dns_lookup(gtk_entry_get_text(GTK_ENTRY(entry)), show_address, label);
}

GtkWidget *lookup_and_links() {
  GtkWidget *box = gtk_vbox_new(FALSE, 4);
  GtkWidget *row = gtk_hbox_new(FALSE, 4);
  GtkWidget *entry = gtk_entry_new();
  gtk_entry_set_text(GTK_ENTRY(entry), "localhost");
  GtkWidget *result = gtk_label_new("Enter looks the name up");
  g_signal_connect(entry, "activate", G_CALLBACK(look_up), result);
  gtk_box_pack_start(GTK_BOX(row), entry, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(row), result, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), row, FALSE, FALSE, 0);
  GtkWidget *buttons = gtk_hbox_new(FALSE, 4);
  GtkWidget *about = gtk_button_new_with_label("About box");
  g_signal_connect(about, "clicked", G_CALLBACK(show_about), nullptr);
  GtkWidget *scores = gtk_button_new_with_label("Top Ten");
  g_signal_connect(scores, "clicked", G_CALLBACK(show_scores), nullptr);
  gtk_box_pack_start(GTK_BOX(buttons), about, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(buttons), scores, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(buttons), vorla_href_new("https://www.gtk.org/", "The GTK home page"),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), buttons, FALSE, FALSE, 0);
  return box;
}

}  // namespace

GtkWidget *demo_page_widgets_display(void) {
  GtkWidget *page = gtk_vbox_new(FALSE, 6);
  gtk_container_set_border_width(GTK_CONTAINER(page), 6);
  // Frames in a row share its width, while the row keeps its natural height, so spare height stays
  // at the bottom of the page.
  auto row = [page](std::initializer_list<std::pair<const char *, GtkWidget *>> frames) {
    GtkWidget *box = gtk_hbox_new(FALSE, 6);
    for (const auto &f : frames)
      gtk_box_pack_start(GTK_BOX(box), framed(f.first, f.second), TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(page), box, FALSE, FALSE, 0);
  };
  row({{"Dial (delayed)", dial_and_value()}, {"Clocks", clocks()}, {"Animator", rolling_ball()}});
  row({{"Process bar", load_meter()}});
  row({{"Wizard", wizard()}, {"Text pager", pager()}});
  row({{"Name lookup, dialogs and a link", lookup_and_links()}});
  GtkWidget *scroll = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_AUTOMATIC,
                                 GTK_POLICY_AUTOMATIC);
  // A vertical box cannot scroll by itself, so it needs the viewport that this call puts around
  // it.
  gtk_scrolled_window_add_with_viewport(GTK_SCROLLED_WINDOW(scroll), page);
  return scroll;
}
