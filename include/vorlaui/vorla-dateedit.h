/* VorlaDateEdit: a one-line editor of a date and, optionally, a time of
 * day: a date entry with a button that pops up a calendar, and a time
 * entry with a menu of times in quarter-hour steps over a range of hours.
 *
 * The texts are a date as month/day/year ("7/4/1999") and a time as
 * strftime writes "%H:%M" (24-hour) or "%I:%M %p"; they convert to and
 * from a calendar time in local time. "date_changed" and "time_changed"
 * tell of a day picked in the calendar or a time picked in the menu. */
#ifndef VORLA_DATEEDIT_H
#define VORLA_DATEEDIT_H

#include <gtk/gtk.h>
#include <time.h>
#include "vorla-export.h"

VORLA_BEGIN_DECLS

/* Registered as GTK_TYPE_VORLA_DATE_EDIT_FLAGS. */
typedef enum {
  VORLA_DATE_EDIT_SHOW_TIME = 1 << 0,
  VORLA_DATE_EDIT_24_HR = 1 << 1,
  VORLA_DATE_EDIT_WEEK_STARTS_ON_MONDAY = 1 << 2
} VorlaDateEditFlags;

#define VORLA_TYPE_DATE_EDIT (vorla_date_edit_get_type())
#define VORLA_DATE_EDIT(obj) (GTK_CHECK_CAST((obj), VORLA_TYPE_DATE_EDIT, VorlaDateEdit))
#define VORLA_DATE_EDIT_CLASS(klass) \
  (GTK_CHECK_CLASS_CAST((klass), VORLA_TYPE_DATE_EDIT, VorlaDateEditClass))
#define VORLA_IS_DATE_EDIT(obj) (GTK_CHECK_TYPE((obj), VORLA_TYPE_DATE_EDIT))
#define VORLA_IS_DATE_EDIT_CLASS(klass) (GTK_CHECK_CLASS_TYPE((klass), VORLA_TYPE_DATE_EDIT))

typedef struct _VorlaDateEdit VorlaDateEdit;
typedef struct _VorlaDateEditClass VorlaDateEditClass;

struct _VorlaDateEdit {
  GtkHBox hbox;
  GtkWidget *date_entry;
  GtkWidget *date_button; /* opens the calendar */
  GtkWidget *time_entry;
  GtkWidget *time_popup; /* GtkOptionMenu of the times */
  GtkWidget *cal_label;  /* "Calendar", in date_button */
  GtkWidget *cal_popup;  /* the popup window of the calendar; no child of the editor */
  GtkWidget *calendar;
  gint lower_hour;     /* the time menu's first hour; 7 at first */
  gint upper_hour;     /* and last; 19 at first */
  time_t initial_time; /* the time last given to vorla_date_edit_set_time */
  VorlaDateEditFlags flags;
};

struct _VorlaDateEditClass {
  GtkHBoxClass parent_class;
  void (*date_changed)(VorlaDateEdit *gde);
  void (*time_changed)(VorlaDateEdit *gde);
};

VORLA_EXPORT GtkType vorla_date_edit_get_type(void);
/* the_time 0: now. */
VORLA_EXPORT GtkWidget *vorla_date_edit_new(time_t the_time, gint show_time, gint use_24_format);
VORLA_EXPORT GtkWidget *vorla_date_edit_new_flags(time_t the_time, VorlaDateEditFlags flags);
/* Writes the date and time of the_time (0: now) into the entries; emits
 * nothing. */
VORLA_EXPORT void vorla_date_edit_set_time(VorlaDateEdit *gde, time_t the_time);
/* The time menu's hours, used when it is next built (realize, or a change
 * of the 24-hour flag); a lower hour above the upper builds none. */
VORLA_EXPORT void vorla_date_edit_set_popup_range(VorlaDateEdit *gde, gint low_hour, gint up_hour);
/* The calendar time of the entries' texts; without the time shown,
 * midnight of the date. */
VORLA_EXPORT time_t vorla_date_edit_get_date(VorlaDateEdit *gde);
VORLA_EXPORT void vorla_date_edit_set_flags(VorlaDateEdit *gde, VorlaDateEditFlags flags);
VORLA_EXPORT int vorla_date_edit_get_flags(VorlaDateEdit *gde);

VORLA_END_DECLS

#endif
