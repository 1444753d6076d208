// The date editor: a date entry with a calendar in a popup window, and a
// time entry with a menu of quarter hours.

#include "vorla-dateedit.h"

#include <gdk/gdkkeysyms.h>
#include <langinfo.h>
#include <stdio.h>

#include <string>

#include "vorla-check.h"
#include "vorla-destroy.h"
#include "vorla-guard.h"
#include "vorla-i18n.h"
#include "vorla-pointer-grab.h"
#include "vorla-type-register.h"
#include "vorla-utf8-text.h"
#include "widgets/dateedit-text.h"

namespace {

constexpr int kDateEntryWidth = 90;
constexpr int kTimeEntryWidth = 88;
constexpr int kTimeEntryLength = 9;
constexpr int kButtonSpacing = 3;
constexpr int kFirstHour = 7, kLastHour = 19;
constexpr int kLastHourOfDay = 23;
constexpr int kQuarterHours[] = {0, 15, 30, 45};
constexpr int kTextSize = 64;
constexpr char kHourRecordsKey[] = "vorla-date-edit-hour-records";

enum { DATE_CHANGED, TIME_CHANGED, LAST_SIGNAL };

guint klass_signals[LAST_SIGNAL] = {0};
GtkHBoxClass *parent_class = nullptr;

// The texts of the argument checks are part of the library's interface,
// spaces included.
#define CHECK_GDE(gde)               \
  vorla_return_if_fail(gde != NULL); \
  vorla_return_if_fail(VORLA_IS_DATE_EDIT (gde))

// An editor destroyed while its caller still holds it keeps no parts.
bool gone(VorlaDateEdit *gde) { return vorla::destroyed(GTK_OBJECT(gde)); }

bool shows_time(VorlaDateEdit *gde) { return gde->flags & VORLA_DATE_EDIT_SHOW_TIME; }

const char *time_format(VorlaDateEdit *gde) {
  return gde->flags & VORLA_DATE_EDIT_24_HR ? "%H:%M" : "%I:%M %p";
}

const char *hour_format(VorlaDateEdit *gde) {
  return gde->flags & VORLA_DATE_EDIT_24_HR ? "%H:00" : "%I:00 %p ";
}

// The C library writes the locale's encoding; GTK takes UTF-8.
std::string formatted(const char *format, const struct tm &tm) {
  char text[kTextSize] = "";
  strftime(text, sizeof text, format, &tm);
  return vorla::utf8_text(text);
}

struct tm local(time_t t) {
  struct tm tm;
  localtime_r(&t, &tm);
  return tm;
}

vorla_dateedit::Date today() {
  struct tm now = local(time(nullptr));
  return {now.tm_mon + 1, now.tm_mday, now.tm_year + vorla_dateedit::kFirstFullYear};
}

void set_date_text(VorlaDateEdit *gde, int month, int day, int year) {
  gchar *text = g_strdup_printf("%d/%d/%d", month, day, year);
  gtk_entry_set_text(GTK_ENTRY(gde->date_entry), text);
  g_free(text);
}

// --- The time menu ---------------------------------------------------------

// One time of the menu: its text and the editor it goes to.
struct TimeRecord {
  gchar *text;
  VorlaDateEdit *gde;
};

void free_records(gpointer data) {
  auto *records = static_cast<GSList *>(data);
  for (GSList *l = records; l; l = l->next) {
    g_free(static_cast<TimeRecord *>(l->data)->text);
    g_free(l->data);
  }
  g_slist_free(records);
}

// The entry takes nine characters of typing; a time the editor writes
// itself in a locale's longer words for the halves of the day is kept
// whole, or it would read back as another time.
void set_time_text(VorlaDateEdit *gde, const std::string &text) {
  GtkEntry *entry = GTK_ENTRY(gde->time_entry);
  gint length = gint(g_utf8_strlen(text.c_str(), -1)), most = gtk_entry_get_max_length(entry);
  if (most > 0 && length > most) gtk_entry_set_max_length(entry, length);
  gtk_entry_set_text(entry, text.c_str());
}

TimeRecord *new_record(GSList **records, VorlaDateEdit *gde, const std::string &text) {
  auto *record = g_new0(TimeRecord, 1);
  record->text = g_strdup(text.c_str());
  record->gde = gde;
  *records = g_slist_prepend(*records, record);
  return record;
}

// The time entry's "changed" handlers may build the menu again (a change
// of flags that reformats the times), and the picked time's record goes
// with its old item: what the record gives is taken first.
void time_picked(GtkWidget *, TimeRecord *record) try {
  VorlaDateEdit *gde = record->gde;
  const std::string text = record->text;
  // The entry's "changed" handlers may also close the editor's window:
  // an editor destroyed meanwhile is told nothing more.
  vorla::Held held(gde);
  set_time_text(gde, text);
  if (!gone(gde)) gtk_signal_emit(GTK_OBJECT(gde), klass_signals[TIME_CHANGED]);
} catch (...) {
  vorla::caught(__func__);
}

// The menu holds the hours of one day that the range takes in: a range
// that runs past the day's ends would make a menu without bound (and its
// last hour, the largest int, would never be passed).
void build_time_menu(VorlaDateEdit *gde) {
  int first = MAX(gde->lower_hour, 0), last = MIN(gde->upper_hour, kLastHourOfDay);
  if (first > last) return;
  GtkWidget *menu = gtk_menu_new();
  struct tm tm = local(time(nullptr));
  for (int h = first; h <= last; ++h) {
    tm.tm_hour = h;
    tm.tm_min = 0;
    std::string hour_text = formatted(hour_format(gde), tm);
    GtkWidget *hour_item = gtk_menu_item_new_with_label(hour_text.c_str());
    GSList *records = nullptr;
    new_record(&records, gde, hour_text);
    GtkWidget *submenu = gtk_menu_new();
    for (int minute : kQuarterHours) {
      tm.tm_min = minute;
      TimeRecord *record = new_record(&records, gde, formatted(time_format(gde), tm));
      GtkWidget *item = gtk_menu_item_new_with_label(record->text);
      gtk_signal_connect(GTK_OBJECT(item), "activate", GTK_SIGNAL_FUNC(time_picked), record);
      gtk_menu_shell_append(GTK_MENU_SHELL(submenu), item);
      gtk_widget_show(item);
    }
    // The hour's records go with its item.
    g_object_set_data_full(G_OBJECT(hour_item), kHourRecordsKey, records, free_records);
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(hour_item), submenu);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), hour_item);
    gtk_widget_show(hour_item);
  }
  gtk_option_menu_set_menu(GTK_OPTION_MENU(gde->time_popup), menu);
}

// GTK 2's option menu shows the next or previous hour item at a turn of
// the wheel, a pick of no time: the time menu would show an hour the
// entry does not hold. The wheel goes on to the widgets around it, as it
// did when it came as button presses the menu did not take.
gboolean time_menu_wheel(GtkWidget *menu, GdkEventScroll *, gpointer) {
  g_signal_stop_emission_by_name(menu, "scroll_event");
  return FALSE;
}

void editor_realized(GtkWidget *, VorlaDateEdit *gde) try { build_time_menu(gde); } catch (...) {
  vorla::caught(__func__);
}

// --- The calendar popup ----------------------------------------------------

void toplevel_unmapped(GtkWidget *toplevel, VorlaDateEdit *gde);

// A pointer grab that a popup menu took from the calendar stays with the
// menu.
void close_calendar(VorlaDateEdit *gde) {
  g_signal_handlers_disconnect_by_func(gtk_widget_get_toplevel(GTK_WIDGET(gde)),
                                       reinterpret_cast<gpointer>(toplevel_unmapped), gde);
  gtk_widget_hide(gde->cal_popup);
  gtk_grab_remove(gde->cal_popup);
  vorla::release_pointer_grab(gde->cal_popup->window);
}

// A modal window or a popup menu opened while the calendar is up takes
// the application's input: no click would close the calendar.
void popup_shadowed(GtkWidget *popup, gboolean was_grabbed, VorlaDateEdit *gde) {
  if (!was_grabbed && GTK_WIDGET_VISIBLE(popup)) close_calendar(gde);
}

void day_picked(GtkWidget *, VorlaDateEdit *gde) {
  guint year = 0, month = 0, day = 0;
  gtk_calendar_get_date(GTK_CALENDAR(gde->calendar), &year, &month, &day);
  vorla::Held held(gde);  // as for a picked time
  set_date_text(gde, int(month) + 1, int(day), int(year));
  if (!gone(gde)) gtk_signal_emit(GTK_OBJECT(gde), klass_signals[DATE_CHANGED]);
}

void open_calendar(GtkWidget *, VorlaDateEdit *gde) {
  // A month or day beyond its range is the day it runs on to, as the date
  // reads back; the calendar takes only days that exist.
  vorla_dateedit::Date d = vorla_dateedit::normalised(
      vorla_dateedit::parse_date(gtk_entry_get_text(GTK_ENTRY(gde->date_entry)), today()));
  // The calendar shows the entry's date; that is no day the user picked.
  // The application's handlers on the calendar, and those of its showing,
  // may close the editor's window: the editor, and the calendar while its
  // handler is held back, are held, and the calendar opens no more then.
  GtkCalendar *calendar = GTK_CALENDAR(gde->calendar);
  vorla::Held held(gde), held_calendar(calendar);
  g_signal_handlers_block_by_func(calendar, reinterpret_cast<gpointer>(day_picked), gde);
  gtk_calendar_select_month(calendar, d.month - 1, d.year);
  if (!gone(gde)) gtk_calendar_select_day(calendar, d.day);
  g_signal_handlers_unblock_by_func(calendar, reinterpret_cast<gpointer>(day_picked), gde);
  // Nor does it open for an editor that a handler made insensitive.
  if (gone(gde) || !GTK_WIDGET_IS_SENSITIVE(gde)) return;

  // Right edges in line, the popup just below the button, on the
  // editor's screen.
  GtkWidget *button = gde->date_button;
  gtk_window_set_screen(GTK_WINDOW(gde->cal_popup), gtk_widget_get_screen(GTK_WIDGET(gde)));
  GtkRequisition req;
  gtk_widget_size_request(gde->cal_popup, &req);
  gint x = 0, y = 0;
  if (button->window) gdk_window_get_origin(button->window, &x, &y);
  x += button->allocation.x + button->allocation.width - req.width;
  y += button->allocation.y + button->allocation.height;
  gtk_window_move(GTK_WINDOW(gde->cal_popup), MAX(x, 0), MAX(y, 0));

  gtk_widget_show(gde->cal_popup);
  // A calendar a handler of its showing closed takes no grab.
  if (gone(gde) || !GTK_WIDGET_VISIBLE(gde->cal_popup)) return;
  // GTK 2 hides a window without unmapping the widgets in it: the
  // calendar follows the editor's window itself.
  g_signal_connect_object(gtk_widget_get_toplevel(GTK_WIDGET(gde)), "unmap",
                          G_CALLBACK(toplevel_unmapped), gde, GConnectFlags(0));
  gtk_widget_grab_focus(gde->calendar);
  if (gone(gde) || !GTK_WIDGET_VISIBLE(gde->cal_popup)) return;
  gtk_grab_add(gde->cal_popup);
  GdkCursor *arrow = gdk_cursor_new_for_display(gtk_widget_get_display(gde->cal_popup), GDK_ARROW);
  gdk_pointer_grab(
      gde->cal_popup->window, TRUE,
      GdkEventMask(GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK),
      nullptr, arrow, GDK_CURRENT_TIME);
  gdk_cursor_unref(arrow);
}

void day_double_clicked(GtkWidget *, VorlaDateEdit *gde) { close_calendar(gde); }

// An editor made insensitive or unmapped answers no more: the calendar
// it opened would pick days into it, and keep its grabs from every other
// window.
void editor_gone_quiet(VorlaDateEdit *gde) {
  if (gde->cal_popup && GTK_WIDGET_VISIBLE(gde->cal_popup)) close_calendar(gde);
}

void editor_state_changed(GtkWidget *editor, GtkStateType, VorlaDateEdit *gde) {
  if (!GTK_WIDGET_IS_SENSITIVE(editor)) editor_gone_quiet(gde);
}

void editor_unmapped(GtkWidget *, VorlaDateEdit *gde) { editor_gone_quiet(gde); }

void toplevel_unmapped(GtkWidget *toplevel, VorlaDateEdit *gde) {
  if (gtk_widget_get_toplevel(GTK_WIDGET(gde)) == toplevel) editor_gone_quiet(gde);
}

gboolean popup_key(GtkWidget *popup, GdkEventKey *event, VorlaDateEdit *gde) {
  if (event->keyval != GDK_Escape) return FALSE;
  g_signal_stop_emission_by_name(popup, "key_press_event");
  close_calendar(gde);
  return TRUE;
}

// During the grab, presses outside the popup arrive on its own window.
gboolean popup_button(GtkWidget *popup, GdkEventButton *event, VorlaDateEdit *gde) {
  GtkWidget *child = gtk_get_event_widget(reinterpret_cast<GdkEvent *>(event));
  if (child != popup) {
    for (GtkWidget *w = child; w; w = w->parent)
      if (w == popup) return FALSE;
  }
  close_calendar(gde);
  return TRUE;
}

gboolean popup_delete(GtkWidget *, GdkEvent *, VorlaDateEdit *gde) {
  close_calendar(gde);
  return TRUE;
}

GtkCalendarDisplayOptions calendar_options(VorlaDateEdit *gde) {
  int options = GTK_CALENDAR_SHOW_HEADING | GTK_CALENDAR_SHOW_DAY_NAMES;
  if (gde->flags & VORLA_DATE_EDIT_WEEK_STARTS_ON_MONDAY) options |= GTK_CALENDAR_WEEK_START_MONDAY;
  return GtkCalendarDisplayOptions(options);
}

void build_popup(VorlaDateEdit *gde) {
  gde->cal_popup = gtk_window_new(GTK_WINDOW_POPUP);
  gtk_widget_set_events(gde->cal_popup, gtk_widget_get_events(gde->cal_popup) | GDK_KEY_PRESS_MASK);
  gtk_signal_connect(GTK_OBJECT(gde->cal_popup), "delete_event", GTK_SIGNAL_FUNC(popup_delete),
                     gde);
  gtk_signal_connect(GTK_OBJECT(gde->cal_popup), "key_press_event", GTK_SIGNAL_FUNC(popup_key),
                     gde);
  gtk_signal_connect(GTK_OBJECT(gde->cal_popup), "button_press_event",
                     GTK_SIGNAL_FUNC(popup_button), gde);
  gtk_signal_connect(GTK_OBJECT(gde->cal_popup), "grab_notify", GTK_SIGNAL_FUNC(popup_shadowed),
                     gde);
  gtk_window_set_policy(GTK_WINDOW(gde->cal_popup), FALSE, FALSE, TRUE);
  GtkWidget *frame = gtk_frame_new(nullptr);
  gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_IN);
  gtk_container_add(GTK_CONTAINER(gde->cal_popup), frame);
  gde->calendar = gtk_calendar_new();
  gtk_calendar_display_options(GTK_CALENDAR(gde->calendar), calendar_options(gde));
  gtk_signal_connect(GTK_OBJECT(gde->calendar), "day_selected", GTK_SIGNAL_FUNC(day_picked), gde);
  gtk_signal_connect(GTK_OBJECT(gde->calendar), "day_selected_double_click",
                     GTK_SIGNAL_FUNC(day_double_clicked), gde);
  gtk_container_add(GTK_CONTAINER(frame), gde->calendar);
  gtk_widget_show_all(frame);
}

void show_time_widgets(VorlaDateEdit *gde) {
  for (GtkWidget *w : {gde->cal_label, gde->time_entry, gde->time_popup}) {
    if (shows_time(gde))
      gtk_widget_show(w);
    else
      gtk_widget_hide(w);
  }
}

void vorla_date_edit_class_init(VorlaDateEditClass *klass);
void vorla_date_edit_init(VorlaDateEdit *gde);

}  // namespace

VORLA_DEFINE_TYPE(vorla_date_edit_get_type, VorlaDateEdit, VorlaDateEditClass, GTK_TYPE_HBOX,
                  vorla_date_edit_class_init, vorla_date_edit_init)

namespace {

void vorla_date_edit_destroy(GtkObject *object);
void vorla_date_edit_forall(GtkContainer *container, gboolean include_internals,
                            GtkCallback callback, gpointer data);

void vorla_date_edit_class_init(VorlaDateEditClass *klass) {
  GtkObjectClass *object_class = GTK_OBJECT_CLASS(klass);
  parent_class = static_cast<GtkHBoxClass *>(gtk_type_class(GTK_TYPE_HBOX));
  klass_signals[TIME_CHANGED] =
      gtk_signal_new("time_changed", GTK_RUN_FIRST, GTK_CLASS_TYPE(object_class),
                     GTK_SIGNAL_OFFSET(VorlaDateEditClass, time_changed), gtk_marshal_NONE__NONE,
                     GTK_TYPE_NONE, 0);
  klass_signals[DATE_CHANGED] =
      gtk_signal_new("date_changed", GTK_RUN_FIRST, GTK_CLASS_TYPE(object_class),
                     GTK_SIGNAL_OFFSET(VorlaDateEditClass, date_changed), gtk_marshal_NONE__NONE,
                     GTK_TYPE_NONE, 0);
  klass->date_changed = nullptr;
  klass->time_changed = nullptr;
  object_class->destroy = vorla_date_edit_destroy;
  GTK_CONTAINER_CLASS(klass)->forall = vorla_date_edit_forall;
}

void vorla_date_edit_init(VorlaDateEdit *gde) {
  gde->lower_hour = kFirstHour;
  gde->upper_hour = kLastHour;
  gde->initial_time = 0;
  gde->flags = VORLA_DATE_EDIT_SHOW_TIME;
  GtkBox *box = GTK_BOX(gde);

  gde->date_entry = gtk_entry_new();
  gtk_widget_set_size_request(gde->date_entry, kDateEntryWidth, -1);
  gtk_box_pack_start(box, gde->date_entry, TRUE, TRUE, 0);
  gtk_widget_show(gde->date_entry);

  gde->date_button = gtk_button_new();
  gtk_signal_connect(GTK_OBJECT(gde->date_button), "clicked", GTK_SIGNAL_FUNC(open_calendar), gde);
  gtk_box_pack_start(box, gde->date_button, FALSE, FALSE, 0);
  GtkWidget *inside = gtk_hbox_new(FALSE, kButtonSpacing);
  gtk_container_add(GTK_CONTAINER(gde->date_button), inside);
  gde->cal_label = gtk_label_new(vorla::translate(vorla::kLibraryDomain, "Calendar"));
  gtk_misc_set_alignment(GTK_MISC(gde->cal_label), 0.0, 0.5);
  gtk_box_pack_start(GTK_BOX(inside), gde->cal_label, TRUE, TRUE, 0);
  GtkWidget *arrow = gtk_arrow_new(GTK_ARROW_DOWN, GTK_SHADOW_OUT);
  gtk_box_pack_start(GTK_BOX(inside), arrow, FALSE, FALSE, 0);
  gtk_widget_show(arrow);
  gtk_widget_show(inside);
  gtk_widget_show(gde->date_button);

  gde->time_entry = gtk_entry_new();
  gtk_entry_set_max_length(GTK_ENTRY(gde->time_entry), kTimeEntryLength);
  gtk_widget_set_size_request(gde->time_entry, kTimeEntryWidth, -1);
  gtk_box_pack_start(box, gde->time_entry, TRUE, TRUE, 0);
  gde->time_popup = gtk_option_menu_new();
  gtk_box_pack_start(box, gde->time_popup, FALSE, FALSE, 0);
  gtk_signal_connect(GTK_OBJECT(gde->time_popup), "scroll_event", GTK_SIGNAL_FUNC(time_menu_wheel),
                     nullptr);
  show_time_widgets(gde);

  gtk_signal_connect(GTK_OBJECT(gde), "realize", GTK_SIGNAL_FUNC(editor_realized), gde);
  gtk_signal_connect(GTK_OBJECT(gde), "state_changed", GTK_SIGNAL_FUNC(editor_state_changed), gde);
  gtk_signal_connect(GTK_OBJECT(gde), "unmap", GTK_SIGNAL_FUNC(editor_unmapped), gde);
  build_popup(gde);
}

// The editor's children are internal (forall reports them only then), so
// they are destroyed here rather than by the container's own destroy.
void vorla_date_edit_destroy(GtkObject *object) {
  vorla_return_if_fail(object != NULL);
  vorla_return_if_fail(VORLA_IS_DATE_EDIT (object));
  VorlaDateEdit *gde = VORLA_DATE_EDIT(object);
  vorla::first_destroy(object);
  // An open calendar gives its grabs back first: GDK keeps the pointer
  // grab of a window destroyed under it on its books.
  editor_gone_quiet(gde);
  vorla::clear(gde->cal_popup, gtk_widget_destroy);
  gtk_container_forall(GTK_CONTAINER(object), reinterpret_cast<GtkCallback>(gtk_widget_destroy),
                       nullptr);
  // The entries, the menu and the calendar went with them: an editor held
  // past its destroy has none.
  gde->date_entry = gde->date_button = gde->time_entry = gde->time_popup = nullptr;
  gde->cal_label = gde->calendar = nullptr;
  vorla::chain_destroy(GTK_OBJECT_CLASS(parent_class), object);
}

void vorla_date_edit_forall(GtkContainer *container, gboolean include_internals,
                            GtkCallback callback, gpointer data) {
  vorla_return_if_fail(container != NULL);
  vorla_return_if_fail(VORLA_IS_DATE_EDIT (container));
  vorla_return_if_fail(callback != NULL);
  if (include_internals)
    GTK_CONTAINER_CLASS(parent_class)->forall(container, include_internals, callback, data);
}

}  // namespace

GtkWidget *vorla_date_edit_new(time_t the_time, gint show_time, gint use_24_format) {
  int flags =
      (show_time ? VORLA_DATE_EDIT_SHOW_TIME : 0) | (use_24_format ? VORLA_DATE_EDIT_24_HR : 0);
  return vorla_date_edit_new_flags(the_time, VorlaDateEditFlags(flags));
}

GtkWidget *vorla_date_edit_new_flags(time_t the_time, VorlaDateEditFlags flags) {
  auto *gde = VORLA_DATE_EDIT(gtk_type_new(vorla_date_edit_get_type()));
  gde->flags = flags;
  show_time_widgets(gde);
  gtk_calendar_display_options(GTK_CALENDAR(gde->calendar), calendar_options(gde));
  vorla_date_edit_set_time(gde, the_time);
  return GTK_WIDGET(gde);
}

void vorla_date_edit_set_time(VorlaDateEdit *gde, time_t the_time) try {
  vorla_return_if_fail(gde != NULL);
  if (gone(gde)) return;
  if (the_time == 0) the_time = time(nullptr);
  gde->initial_time = the_time;
  // A time beyond the C library's calendar has no date to show; the texts
  // stay as they are rather than show what the failed conversion left.
  struct tm tm;
  if (!localtime_r(&the_time, &tm)) return;
  // The date entry's handlers may set another time, which then shows
  // whole, or destroy the editor: the time of day goes only with its date.
  vorla::Held held(gde);
  set_date_text(gde, tm.tm_mon + 1, tm.tm_mday, tm.tm_year + vorla_dateedit::kFirstFullYear);
  if (gone(gde) || gde->initial_time != the_time) return;
  set_time_text(gde, formatted(time_format(gde), tm));
} catch (...) {
  vorla::caught(__func__);
}

void vorla_date_edit_set_popup_range(VorlaDateEdit *gde, gint low_hour, gint up_hour) {
  vorla_return_if_fail(gde != NULL);
  gde->lower_hour = low_hour;
  gde->upper_hour = up_hour;
}

time_t vorla_date_edit_get_date(VorlaDateEdit *gde) try {
  vorla_assert(gde != NULL);
  vorla_assert(VORLA_IS_DATE_EDIT(gde));
  if (gone(gde)) return time_t(-1);
  vorla_dateedit::Date d =
      vorla_dateedit::parse_date(gtk_entry_get_text(GTK_ENTRY(gde->date_entry)), today());
  struct tm tm = {};
  vorla_dateedit::put_date(d, &tm);
  if (shows_time(gde)) {
    // The 12-hour form writes the locale's words for the halves of the day.
    std::string pm = vorla::utf8_text(nl_langinfo(PM_STR));
    std::string am = vorla::utf8_text(nl_langinfo(AM_STR));
    vorla_dateedit::Time t = vorla_dateedit::parse_time(
        gtk_entry_get_text(GTK_ENTRY(gde->time_entry)), pm.c_str(), am.c_str());
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
  }
  tm.tm_sec = 0;
  tm.tm_isdst = -1;
  // The texts of an hour that comes twice when summer time ends say
  // nothing of which one they mean: those of the time set last mean that
  // one. Any other time is left to the C library.
  struct tm set;
  if (localtime_r(&gde->initial_time, &set) && set.tm_year == tm.tm_year &&
      set.tm_mon == tm.tm_mon && set.tm_mday == tm.tm_mday && set.tm_hour == tm.tm_hour &&
      set.tm_min == tm.tm_min)
    tm.tm_isdst = set.tm_isdst;
  return mktime(&tm);
} catch (...) {
  return vorla::caught(__func__, static_cast<time_t>(-1));
}

void vorla_date_edit_set_flags(VorlaDateEdit *gde, VorlaDateEditFlags flags) try {
  CHECK_GDE(gde);
  int changed = gde->flags ^ flags;
  gde->flags = flags;
  if (gone(gde)) return;
  if (changed & VORLA_DATE_EDIT_SHOW_TIME) show_time_widgets(gde);
  if (changed & VORLA_DATE_EDIT_24_HR) build_time_menu(gde);
  if (changed & VORLA_DATE_EDIT_WEEK_STARTS_ON_MONDAY) {
    GtkCalendar *calendar = GTK_CALENDAR(gde->calendar);
    int options = gtk_calendar_get_display_options(calendar) & ~GTK_CALENDAR_WEEK_START_MONDAY;
    if (flags & VORLA_DATE_EDIT_WEEK_STARTS_ON_MONDAY) options |= GTK_CALENDAR_WEEK_START_MONDAY;
    gtk_calendar_set_display_options(calendar, GtkCalendarDisplayOptions(options));
  }
} catch (...) {
  vorla::caught(__func__);
}

int vorla_date_edit_get_flags(VorlaDateEdit *gde) {
  vorla_return_val_if_fail(gde != NULL, 0);
  vorla_return_val_if_fail(VORLA_IS_DATE_EDIT (gde), 0);
  return gde->flags;
}
