// What the terminal widget's files share: the widget proper
// (yvtterm.cc), its input (yvtterm-input.cc) and its appearance
// (yvtterm-look.cc). Not exported.
#ifndef YVT_YVTTERM_PRIVATE_H
#define YVT_YVTTERM_PRIVATE_H

#include "vorla-check.h"
#include "vorla-destroy.h"
#include "yvt-term.h"

// The first checks of the public functions and the slots, made in each
// function so that the message names it. The texts are the interface's.
// clang-format off
#define CHECK_TERM()                           \
  vorla_return_if_fail(term != NULL);          \
  vorla_return_if_fail(YVT_IS_TERM (term))
#define CHECK_TERM_VAL(val)                            \
  vorla_return_val_if_fail(term != NULL, (val));       \
  vorla_return_val_if_fail(YVT_IS_TERM (term), (val))
#define CHECK_WIDGET()                           \
  vorla_return_if_fail(widget != NULL);          \
  vorla_return_if_fail(YVT_IS_TERM (widget))
#define CHECK_WIDGET_AND_EVENT()                             \
  vorla_return_val_if_fail(widget != NULL, FALSE);           \
  vorla_return_val_if_fail(YVT_IS_TERM (widget), FALSE);     \
  vorla_return_val_if_fail(event != NULL, FALSE)
// clang-format on

// The private data under "_yvtprivate": the selection-scroll timer while a
// drag is beyond the window, and its direction in lines; what the child
// could not take yet of the widget's writes, with the watch that sends it.
struct YvtTermPrivate {
  int scrolltimer_id;      // -1 when none
  int scrolldir;           // -1 up, +1 down
  GByteArray *pending;     // NULL when nothing waits
  int write_id;            // -1 when none
  int pastes_asked;        // pastes asked for while one was on its way
  guint reported_presses;  // a bit (1 << button) for each press the child was told of
  // A bit for each of those whose release the child was told of when the
  // terminal stopped answering: the release the terminal may still see
  // is then not told again.
  guint released_presses;
  int parsing;  // parses running: the emulator stays until they end
  // The palette last installed, as red, green and blue, for the next
  // realize; scheme_set is 0 until one was installed.
  gushort scheme[3][YVT_TERM_COLORS];
  int scheme_set;
  // The emulator's count of lines given to the scrollback when the
  // selection's points last followed the text.
  long long pushed_seen;
  // The toplevel whose key presses the terminal sees first, and the
  // handler there; NULL and 0 when none.
  GtkWidget *key_toplevel;
  gulong key_handler;
};

YvtTermPrivate *yvt_term_private(YvtTerm *term);

// A terminal destroyed and still held (or destroyed by a handler whose
// emission goes on, such as an application's handler of an event or a
// paste that ran before the terminal's own) is left alone by the public
// calls and event handlers: its emulator, its adjustment and its private
// data may be gone, and a child, watch or
// timer started then would outlive it.
inline bool yvt_term_gone(YvtTerm *term) { return vorla::destroyed(GTK_OBJECT(term)); }

// The widget proper.
void yvt_term_update_adjustment(YvtTerm *term);
// Takes the selection highlight off the window.
void yvt_term_remove_highlight(YvtTerm *term);
// Whether a background image or the desktop stands behind the text.
bool yvt_term_has_background(YvtTerm *term);

// Input.
gint yvt_term_key_press(GtkWidget *widget, GdkEventKey *event);
gint yvt_term_button_press(GtkWidget *widget, GdkEventButton *event);
gint yvt_term_button_release(GtkWidget *widget, GdkEventButton *event);
gint yvt_term_motion_notify(GtkWidget *widget, GdkEventMotion *event);
gint yvt_term_scroll(GtkWidget *widget, GdkEventScroll *event);
gint yvt_term_selection_clear(GtkWidget *widget, GdkEventSelection *event);
void yvt_term_selection_get(GtkWidget *widget, GtkSelectionData *data, guint info, guint time);
void yvt_term_selection_received(GtkWidget *widget, GtkSelectionData *data, guint time);
void yvt_term_request_paste(YvtTerm *term);
// Tells the child of the release of every press it was told of and will
// see no release of (the terminal is given no more events).
void yvt_term_release_reported_presses(YvtTerm *term);
// The terminal went to another toplevel, or was destroyed: it leaves the
// key presses of the one it was in and, while not destroyed, sees those
// of the GtkWindow it is in now first.
void yvt_term_follow_toplevel(YvtTerm *term);
// The input method's "commit": the text it made of the keys goes to the
// child.
void yvt_term_input_method_commit(GtkIMContext *context, const gchar *text, gpointer data);
// The emulator's writes to the child (answers, mouse reports) wait in
// line with the keys and pastes the child cannot take yet.
void yvt_term_queue_replies(YvtTerm *term);
// Drops what still waits to be written to the child.
void yvt_term_drop_pending(YvtTerm *term);
void yvt_term_stop_selection_scroll(YvtTerm *term);
// The view moved while the selection scrolls: the point that follows the
// pointer goes to the edge of the view.
void yvt_term_follow_selection_scroll(YvtTerm *term);

// Appearance.
void yvt_term_install_fonts(YvtTerm *term, GdkFont *font, GdkFont *font_bold);
// Loads the font and its bold form from a name, the normal one from the
// fallback (when given) if the name's cannot be loaded; false when no
// font can be loaded (nothing changes then).
bool yvt_term_load_font_name(YvtTerm *term, const char *name, const char *fallback);
// A font is a resource of one display: fonts of another display than the
// terminal's (its default font, loaded when it was made, before it went
// on a screen) are loaded again on the terminal's, by their names, the
// normal one from the fallback if that display has no font of its name.
void yvt_term_fonts_to_display(YvtTerm *term, const char *fallback);
void yvt_term_start_blink(YvtTerm *term);
void yvt_term_stop_blink(YvtTerm *term);
// Draws the background image or the desktop into a rectangle of the text
// window.
void yvt_term_draw_back_pixmap(YvtTerm *term, int x, int y, int width, int height);
// At realize: the palette the terminal had before (the built-in one the
// first time) is allocated for the new window.
void yvt_term_install_color_scheme(YvtTerm *term);
// The terminal went to another place (another toplevel, maybe under
// another window that tells the desktop's background): the desktop window
// is found again, and a copy taken of the desktop goes.
void yvt_term_forget_desktop(YvtTerm *term);

#endif
