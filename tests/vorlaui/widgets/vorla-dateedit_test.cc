// The date editor on the pointer test server, in the C locale and UTC:
// the texts it writes and reads, the time menu, and the calendar popup
// opened with a real click, with the pointer grab it takes.

#include "vorla-dateedit.h"

#include <gtest/gtest.h>
#include <time.h>

#include <string>
#include <utility>
#include <vector>

#include "dialog-test.h"
#include "made-locale.h"
#include "second-display.h"
#include "x-pointer.h"

using vorla_test::process_events;
using vorla_test::TimeLocale;

namespace {

struct tm broken_down(int year, int month, int day, int hour, int minute) {
  struct tm tm = {};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  return tm;
}

time_t utc(int year, int month, int day, int hour = 0, int minute = 0) {
  struct tm tm = broken_down(year, month, day, hour, minute);
  return timegm(&tm);
}

std::string text_of(GtkWidget *entry) { return gtk_entry_get_text(GTK_ENTRY(entry)); }

std::string item_text(GtkWidget *item) {
  return gtk_label_get_text(GTK_LABEL(GTK_BIN(item)->child));
}

std::vector<GtkWidget *> items_of(GtkWidget *menu) {
  std::vector<GtkWidget *> out;
  for (GList *l = GTK_MENU_SHELL(menu)->children; l; l = l->next)
    out.push_back(GTK_WIDGET(l->data));
  return out;
}

class DateEditTest : public vorla_test::WidgetTest {
 protected:
  static void SetUpTestSuite() { vorla_test::use_c_locale_and_utc(); }
  void TearDown() override {
    if (window_) gtk_widget_destroy(window_);
    process_events();
    WidgetTest::TearDown();
  }
  VorlaDateEdit *make(time_t t, int flags) {
    gde_ = VORLA_DATE_EDIT(vorla_date_edit_new_flags(t, VorlaDateEditFlags(flags)));
    g_signal_connect(gde_, "date_changed", G_CALLBACK(+[](GtkWidget *, int *n) { ++*n; }),
                     &date_changes_);
    g_signal_connect(gde_, "time_changed", G_CALLBACK(+[](GtkWidget *, int *n) { ++*n; }),
                     &time_changes_);
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_move(GTK_WINDOW(window_), 200, 200);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(gde_));
    return gde_;
  }
  void show() { vorla_test::show_and_wait(window_); }
  GtkWidget *time_menu() { return gtk_option_menu_get_menu(GTK_OPTION_MENU(gde_->time_popup)); }

  VorlaDateEdit *gde_ = nullptr;
  GtkWidget *window_ = nullptr;
  int date_changes_ = 0, time_changes_ = 0;
};

TEST_F(DateEditTest, TimeZeroShowsNow) {
  time_t before = time(nullptr);
  make(0, VORLA_DATE_EDIT_SHOW_TIME | VORLA_DATE_EDIT_24_HR);
  struct tm now;
  gmtime_r(&before, &now);
  EXPECT_EQ(text_of(gde_->date_entry), std::to_string(now.tm_mon + 1) + "/" +
                                           std::to_string(now.tm_mday) + "/" +
                                           std::to_string(now.tm_year + 1900));
  time_t shown = vorla_date_edit_get_date(gde_);
  EXPECT_LE(before - shown, 60);  // to the minute
  EXPECT_GE(before - shown, 0);
  EXPECT_GE(gde_->initial_time, before);
}

TEST_F(DateEditTest, TwelveHourTimesReadBackAsTheyWere) {
  make(utc(2024, 3, 9, 13, 5), VORLA_DATE_EDIT_SHOW_TIME);
  EXPECT_EQ(text_of(gde_->date_entry), "3/9/2024");
  EXPECT_EQ(text_of(gde_->time_entry), "01:05 PM");
  EXPECT_EQ(vorla_date_edit_get_date(gde_), utc(2024, 3, 9, 13, 5));
  vorla_date_edit_set_time(gde_, utc(2024, 3, 9, 11, 45));
  EXPECT_EQ(text_of(gde_->time_entry), "11:45 AM");
  EXPECT_EQ(vorla_date_edit_get_date(gde_), utc(2024, 3, 9, 11, 45));
  vorla_date_edit_set_time(gde_, utc(2024, 3, 9, 0, 20));
  EXPECT_EQ(text_of(gde_->time_entry), "12:20 AM");
  EXPECT_EQ(vorla_date_edit_get_date(gde_), utc(2024, 3, 9, 0, 20));
  EXPECT_EQ(date_changes_ + time_changes_, 0);  // setting the time says nothing
}

// A zone with summer time for the scope; the suite's UTC after it.
struct Zone {
  explicit Zone(const char *name) {
    setenv("TZ", name, 1);
    tzset();
  }
  ~Zone() {
    setenv("TZ", "UTC", 1);
    tzset();
  }
  Zone(const Zone &) = delete;
  Zone &operator=(const Zone &) = delete;
};

// The calendar time of a local time; is_dst picks one of the hour that
// comes twice in autumn.
time_t local(int year, int month, int day, int hour, int minute, int is_dst) {
  struct tm tm = broken_down(year, month, day, hour, minute);
  tm.tm_isdst = is_dst;
  return mktime(&tm);
}

struct LocalTime {
  const char *zone;
  int year, month, day, hour, minute, is_dst;
};

// Each time set in its zone reads back as that time, in the 12- and
// 24-hour forms, after the application converted other times in between
// (a winter's and a summer's, which the C library takes as its guess of
// the zone's offset for the next conversion).
void expect_read_back(VorlaDateEdit *gde, const std::vector<LocalTime> &times) {
  for (int flags :
       {int(VORLA_DATE_EDIT_SHOW_TIME), VORLA_DATE_EDIT_SHOW_TIME | VORLA_DATE_EDIT_24_HR}) {
    vorla_date_edit_set_flags(gde, VorlaDateEditFlags(flags));
    for (const LocalTime &c : times) {
      Zone zone(c.zone);
      time_t t = local(c.year, c.month, c.day, c.hour, c.minute, c.is_dst);
      for (int month : {1, 7}) {
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(t) + " flags " +
                     std::to_string(flags) + " after month " + std::to_string(month));
        vorla_date_edit_set_time(gde, t);
        local(2026, month, 15, 12, 0, -1);
        EXPECT_EQ(vorla_date_edit_get_date(gde), t)
            << text_of(gde->date_entry) << " " << text_of(gde->time_entry);
      }
    }
  }
}

// Of the hour that comes twice when summer time ends, the one set is the
// one read back.
TEST_F(DateEditTest, TheHourThatComesTwiceReadsBackAsTheOneSet) {
  make(utc(2024, 3, 9), VORLA_DATE_EDIT_SHOW_TIME);
  expect_read_back(gde_, {
                             {"Europe/Berlin", 2026, 10, 25, 2, 30, 1},  // the first 02:30
                             {"Europe/Berlin", 2026, 10, 25, 2, 30, 0},  // the second
                             {"America/New_York", 2026, 11, 1, 1, 45, 1},
                             {"America/New_York", 2026, 11, 1, 1, 45, 0},
                         });
}

// Years of three and four digits are the years they say, before 1900 too.
TEST_F(DateEditTest, DatesBefore1900AndAfter2038ReadBackTheSame) {
  make(utc(2024, 3, 9), VORLA_DATE_EDIT_SHOW_TIME);
  expect_read_back(gde_, {
                             {"America/New_York", 1850, 7, 4, 12, 0, -1},
                             {"Europe/Berlin", 1899, 12, 31, 0, 0, -1},
                             {"Europe/Berlin", 1600, 2, 29, 8, 0, -1},
                             {"Europe/Berlin", 999, 1, 1, 0, 0, -1},
                             {"Europe/Berlin", 1969, 12, 31, 23, 45, -1},
                             {"Europe/Berlin", 2026, 3, 29, 3, 0, -1},  // after the skipped hour
                             {"Europe/Berlin", 2096, 2, 29, 0, 15, -1},
                             {"America/New_York", 2300, 12, 31, 23, 45, -1},
                         });
}

// A handler of the date entry may set another time while a time is being
// shown (keeping the date from lying in the past, say): the editor then
// shows the handler's time, its date and its time of day, not the handler's
// date with the time of day of the time it replaced.
TEST_F(DateEditTest, ADateHandlerMaySetAnotherTimeWhileOneIsShown) {
  make(utc(2024, 3, 9, 13, 5), VORLA_DATE_EDIT_SHOW_TIME);
  gulong id = g_signal_connect(gde_->date_entry, "changed",
                               G_CALLBACK(+[](GtkWidget *, VorlaDateEdit *gde) {
                                 if (gde->initial_time == utc(2024, 5, 20, 9, 15)) return;
                                 vorla_date_edit_set_time(gde, utc(2024, 5, 20, 9, 15));
                               }),
                               gde_);
  vorla_date_edit_set_time(gde_, utc(2024, 1, 2, 18, 40));
  g_signal_handler_disconnect(gde_->date_entry, id);
  EXPECT_EQ(text_of(gde_->date_entry), "5/20/2024");
  EXPECT_EQ(text_of(gde_->time_entry), "09:15 AM");
  EXPECT_EQ(gde_->initial_time, utc(2024, 5, 20, 9, 15));
  EXPECT_EQ(vorla_date_edit_get_date(gde_), utc(2024, 5, 20, 9, 15));
}

// A time too far off for the C library's calendar has no date or time of
// day to show: the texts stay as they were, and the time is still kept.
TEST_F(DateEditTest, ATimeBeyondTheCalendarLeavesTheTexts) {
  make(utc(2024, 3, 9, 13, 5), VORLA_DATE_EDIT_SHOW_TIME);
  for (time_t far : {time_t(1) << 60, -(time_t(1) << 60)}) {
    vorla_date_edit_set_time(gde_, far);
    EXPECT_EQ(text_of(gde_->date_entry), "3/9/2024") << far;
    EXPECT_EQ(text_of(gde_->time_entry), "01:05 PM") << far;
    EXPECT_EQ(gde_->initial_time, far);
  }
}

// Texts typed with the numbers at the ends of the int range read as the
// times they mean, with no field moved past its range on the way.
TEST_F(DateEditTest, NumbersAtTheEndsOfTheIntRangeReadBackAsTheyMean) {
  make(utc(2024, 3, 9), 0);
  const struct {
    const char *text;
    int year, month, day;  // month 0 to 11, year counted from 1900
  } cases[] = {
      {"-2147483648/1/2000", 100, G_MININT, 1},
      {"1/1/-2147483648", G_MININT, 0, 1},
      {"1/-2147483648/2000", 100, 0, G_MININT},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    gtk_entry_set_text(GTK_ENTRY(gde_->date_entry), c.text);
    struct tm tm = {};
    tm.tm_year = c.year;
    tm.tm_mon = c.month;
    tm.tm_mday = c.day;
    EXPECT_EQ(vorla_date_edit_get_date(gde_), timegm(&tm));
  }
}

// In the 12-hour form the editor writes the locale's own word for the
// afternoon, and reads it back as the afternoon.
TEST_F(DateEditTest, TheLocalesAfternoonReadsBackAsTheAfternoon) {
  TimeLocale japanese("ja_JP");
  ASSERT_TRUE(japanese.made()) << "localedef could not make ja_JP.UTF-8";
  make(utc(2024, 3, 9, 13, 5), VORLA_DATE_EDIT_SHOW_TIME);
  EXPECT_EQ(text_of(gde_->time_entry), "01:05 \u5348\u5f8c");
  EXPECT_EQ(vorla_date_edit_get_date(gde_), utc(2024, 3, 9, 13, 5));
  vorla_date_edit_set_time(gde_, utc(2024, 3, 9, 0, 20));
  EXPECT_EQ(text_of(gde_->time_entry), "12:20 \u5348\u524d");
  EXPECT_EQ(vorla_date_edit_get_date(gde_), utc(2024, 3, 9, 0, 20));
  vorla_date_edit_set_time(gde_, utc(2024, 3, 9, 11, 45));
  EXPECT_EQ(vorla_date_edit_get_date(gde_), utc(2024, 3, 9, 11, 45));
}

// A locale whose halves of the day are long words writes times of more
// than the entry's usual nine characters: they are kept whole, typed
// into or picked from the menu, and read back as the time they say.
TEST_F(DateEditTest, TimesLongerThanNineCharactersReadBackWhole) {
  TimeLocale hindi("hi_IN");
  ASSERT_TRUE(hindi.made()) << "localedef could not make hi_IN.UTF-8";
  const std::string am = "\u092a\u0942\u0930\u094d\u0935\u093e\u0939\u094d\u0928",
                    pm = "\u0905\u092a\u0930\u093e\u0939\u094d\u0928";
  make(utc(2024, 3, 9, 13, 5), VORLA_DATE_EDIT_SHOW_TIME);
  EXPECT_EQ(text_of(gde_->time_entry), "01:05 " + pm);
  EXPECT_EQ(vorla_date_edit_get_date(gde_), utc(2024, 3, 9, 13, 5));
  vorla_date_edit_set_time(gde_, utc(2024, 3, 9, 0, 20));
  EXPECT_EQ(text_of(gde_->time_entry), "12:20 " + am);
  EXPECT_EQ(vorla_date_edit_get_date(gde_), utc(2024, 3, 9, 0, 20));
  show();
  std::vector<GtkWidget *> hours = items_of(time_menu());
  ASSERT_FALSE(hours.empty());
  GtkWidget *minutes = gtk_menu_item_get_submenu(GTK_MENU_ITEM(hours.back()));
  ASSERT_NE(minutes, nullptr);
  GtkWidget *last = items_of(minutes).back();
  gtk_menu_item_activate(GTK_MENU_ITEM(last));
  EXPECT_EQ(text_of(gde_->time_entry), item_text(last));
  EXPECT_EQ(vorla_date_edit_get_date(gde_), utc(2024, 3, 9, 19, 45));
}

// In a locale of another character set the texts the C library writes
// reach the entries as UTF-8, as GTK takes text, and read back the same.
TEST_F(DateEditTest, TimesOfALocaleInAnotherCharacterSetAreUtf8) {
  TimeLocale japanese("ja_JP", "EUC-JP");
  ASSERT_TRUE(japanese.made()) << "localedef could not make ja_JP.EUC-JP";
  make(utc(2024, 3, 9, 13, 5), VORLA_DATE_EDIT_SHOW_TIME);
  EXPECT_EQ(text_of(gde_->time_entry), "01:05 \u5348\u5f8c");
  EXPECT_EQ(vorla_date_edit_get_date(gde_), utc(2024, 3, 9, 13, 5));
  show();
  std::vector<GtkWidget *> hours = items_of(time_menu());
  ASSERT_FALSE(hours.empty());
  EXPECT_EQ(item_text(hours.back()), "07:00 \u5348\u5f8c ");
}

TEST_F(DateEditTest, TwentyFourHourTimes) {
  make(utc(1999, 7, 4, 13, 5), VORLA_DATE_EDIT_SHOW_TIME | VORLA_DATE_EDIT_24_HR);
  EXPECT_EQ(text_of(gde_->time_entry), "13:05");
  EXPECT_EQ(vorla_date_edit_get_date(gde_), utc(1999, 7, 4, 13, 5));
}

TEST_F(DateEditTest, DatesReadWithShortYearsAndWithoutTime) {
  make(utc(2024, 1, 1, 15, 30), 0);
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(gde_->time_entry));
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(gde_->time_popup));
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(gde_->cal_label));
  EXPECT_EQ(vorla_date_edit_get_date(gde_), utc(2024, 1, 1));  // midnight
  gtk_entry_set_text(GTK_ENTRY(gde_->date_entry), "12/31/99");
  EXPECT_EQ(vorla_date_edit_get_date(gde_), utc(1999, 12, 31));
  gtk_entry_set_text(GTK_ENTRY(gde_->date_entry), "1/1/2000");
  EXPECT_EQ(vorla_date_edit_get_date(gde_), utc(2000, 1, 1));
}

TEST_F(DateEditTest, TheTimeMenuOffersQuarterHoursOfTheRange) {
  make(utc(2024, 3, 9, 8, 0), VORLA_DATE_EDIT_SHOW_TIME);
  vorla_date_edit_set_popup_range(gde_, 9, 17);
  show();
  std::vector<GtkWidget *> hours = items_of(time_menu());
  ASSERT_EQ(hours.size(), 9u);
  // The first item's label is on show in the option menu itself.
  EXPECT_EQ(item_text(gde_->time_popup), "09:00 AM ");
  EXPECT_EQ(item_text(hours[1]), "10:00 AM ");
  EXPECT_EQ(item_text(hours[8]), "05:00 PM ");
  std::vector<GtkWidget *> quarters = items_of(gtk_menu_item_get_submenu(GTK_MENU_ITEM(hours[3])));
  ASSERT_EQ(quarters.size(), 4u);
  EXPECT_EQ(item_text(quarters[0]), "12:00 PM");
  EXPECT_EQ(item_text(quarters[3]), "12:45 PM");
  gtk_menu_item_activate(GTK_MENU_ITEM(quarters[2]));
  EXPECT_EQ(text_of(gde_->time_entry), "12:30 PM");
  EXPECT_EQ(time_changes_, 1);
  EXPECT_EQ(vorla_date_edit_get_date(gde_), utc(2024, 3, 9, 12, 30));

  // Switching to 24 hours builds the menu again; the texts stay.
  vorla_date_edit_set_flags(gde_,
                            VorlaDateEditFlags(VORLA_DATE_EDIT_SHOW_TIME | VORLA_DATE_EDIT_24_HR));
  hours = items_of(time_menu());
  EXPECT_EQ(item_text(hours[8]), "17:00");
  EXPECT_EQ(text_of(gde_->time_entry), "12:30 PM");
}

// The time entry's "changed" handler may reformat the editor when a time
// is picked, switching to 24 hours: the menu the time came from is built
// again and its times go, and "time_changed" still follows the pick.
TEST_F(DateEditTest, ATimeEntryHandlerMayRebuildTheMenuOfThePick) {
  make(utc(2024, 3, 9, 8, 0), VORLA_DATE_EDIT_SHOW_TIME);
  vorla_date_edit_set_popup_range(gde_, 9, 17);
  show();
  g_signal_connect_swapped(
      gde_->time_entry, "changed", G_CALLBACK(+[](VorlaDateEdit *gde) {
        vorla_date_edit_set_flags(
            gde, VorlaDateEditFlags(VORLA_DATE_EDIT_SHOW_TIME | VORLA_DATE_EDIT_24_HR));
      }),
      gde_);
  GtkWidget *hour = items_of(time_menu())[3];
  g_object_add_weak_pointer(G_OBJECT(hour), reinterpret_cast<gpointer *>(&hour));
  GtkWidget *quarter = items_of(gtk_menu_item_get_submenu(GTK_MENU_ITEM(hour)))[2];
  vorla_test::LogCapture log;
  gtk_menu_item_activate(GTK_MENU_ITEM(quarter));
  EXPECT_EQ(log.count(G_LOG_LEVEL_WARNING) + log.count(G_LOG_LEVEL_CRITICAL), 0u);
  EXPECT_EQ(hour, nullptr);
  EXPECT_EQ(text_of(gde_->time_entry), "12:30 PM");
  EXPECT_EQ(time_changes_, 1);
  EXPECT_EQ(item_text(items_of(time_menu())[8]), "17:00");
}

// A handler of the text that a pick writes may close the editor's window:
// the editor, gone with it, is sent no signal afterwards.
TEST_F(DateEditTest, AHandlerOfThePickedTextMayCloseTheWindow) {
  struct Case {
    const char *what;
    GtkWidget *(*entry)(VorlaDateEdit *);
    void (*pick)(VorlaDateEdit *);
  };
  const Case cases[] = {
      {"time", [](VorlaDateEdit *gde) { return gde->time_entry; },
       [](VorlaDateEdit *gde) {
         GtkWidget *menu = gtk_option_menu_get_menu(GTK_OPTION_MENU(gde->time_popup));
         GtkWidget *hour = items_of(menu)[1];
         GtkWidget *quarter = items_of(gtk_menu_item_get_submenu(GTK_MENU_ITEM(hour)))[2];
         g_object_ref(quarter);
         gtk_menu_item_activate(GTK_MENU_ITEM(quarter));
         g_object_unref(quarter);
       }},
      {"date", [](VorlaDateEdit *gde) { return gde->date_entry; },
       [](VorlaDateEdit *gde) {
         GtkWidget *calendar = gde->calendar;
         g_object_ref(calendar);
         gtk_calendar_select_day(GTK_CALENDAR(calendar), 20);
         g_object_unref(calendar);
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    make(utc(2024, 3, 9, 8, 0), VORLA_DATE_EDIT_SHOW_TIME);
    vorla_date_edit_set_popup_range(gde_, 9, 17);
    show();
    g_signal_connect_swapped(c.entry(gde_), "changed", G_CALLBACK(vorla_test::close_held_window),
                             &window_);
    bool finalized = false;
    g_object_weak_ref(
        G_OBJECT(gde_), +[](gpointer f, GObject *) { *static_cast<bool *>(f) = true; }, &finalized);
    vorla_test::LogCapture log;
    c.pick(gde_);
    EXPECT_EQ(window_, nullptr);
    EXPECT_TRUE(finalized);
    EXPECT_EQ(log.count(G_LOG_LEVEL_WARNING) + log.count(G_LOG_LEVEL_CRITICAL), 0u);
    EXPECT_EQ(date_changes_ + time_changes_, 0);
    process_events();
  }
}

// The wheel over the time menu picks no time: the menu goes on showing
// what it showed, beside the time of the entry, and no "time_changed"
// comes; at either end of the menu and with Shift held as well.
TEST_F(DateEditTest, TheWheelOverTheTimeMenuPicksNothing) {
  make(utc(2024, 3, 9, 8, 0), VORLA_DATE_EDIT_SHOW_TIME);
  vorla_date_edit_set_popup_range(gde_, 9, 17);
  show();
  gint x, y;
  gdk_window_get_origin(gde_->time_popup->window, &x, &y);
  const GtkAllocation &a = gde_->time_popup->allocation;
  vorla_test::XTest pointer;
  pointer.move(x + a.x + a.width / 2, y + a.y + a.height / 2);
  const std::string shown = item_text(gde_->time_popup);
  const std::string entered = text_of(gde_->time_entry);
  const struct {
    guint button;
    bool shift;
  } turns[] = {{5, false}, {5, false}, {4, false}, {4, false}, {4, false}, {5, true}};
  for (const auto &t : turns) {
    SCOPED_TRACE(testing::Message() << "button " << t.button << " shift " << t.shift);
    if (t.shift) pointer.key(XK_Shift_L, true);
    pointer.button(t.button, true);
    pointer.button(t.button, false);
    if (t.shift) pointer.key(XK_Shift_L, false);
    gdk_display_sync(gdk_display_get_default());
    process_events();
    EXPECT_EQ(item_text(gde_->time_popup), shown);
    EXPECT_EQ(text_of(gde_->time_entry), entered);
    EXPECT_EQ(time_changes_, 0);
  }
}

TEST_F(DateEditTest, AnEmptyRangeBuildsNoMenu) {
  make(utc(2024, 3, 9), VORLA_DATE_EDIT_SHOW_TIME);
  vorla_date_edit_set_popup_range(gde_, 18, 8);
  show();
  EXPECT_EQ(time_menu(), nullptr);
}

// The menu offers the hours of a day that the range takes in, however far
// past the day the range runs: it stays one day long, and a range past
// both ends of it builds none.
TEST_F(DateEditTest, TheTimeMenuStaysWithinTheDayForRangesBeyondIt) {
  struct Case {
    gint low, up;
    size_t count;
    const char *first, *last;
  } cases[] = {
      {-3, 30, 24, "00:00", "23:00"},
      {20, G_MAXINT, 4, "20:00", "23:00"},
      {G_MININT, 2, 3, "00:00", "02:00"},
      {G_MAXINT - 1, G_MAXINT, 0, nullptr, nullptr},
      {G_MININT, G_MININT + 1, 0, nullptr, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.low << " to " << c.up);
    make(utc(2024, 3, 9), VORLA_DATE_EDIT_SHOW_TIME | VORLA_DATE_EDIT_24_HR);
    vorla_date_edit_set_popup_range(gde_, c.low, c.up);
    show();
    // The range is kept as given.
    EXPECT_EQ(gde_->lower_hour, c.low);
    EXPECT_EQ(gde_->upper_hour, c.up);
    if (!c.count) {
      EXPECT_EQ(time_menu(), nullptr);
    } else {
      std::vector<GtkWidget *> hours = items_of(time_menu());
      ASSERT_EQ(hours.size(), c.count);
      // The first item's label is on show in the option menu itself.
      EXPECT_EQ(item_text(gde_->time_popup), c.first);
      EXPECT_EQ(item_text(hours.back()), c.last);
    }
    gtk_widget_destroy(window_);
    window_ = nullptr;
  }
}

TEST_F(DateEditTest, FlagsShowAndHideTheTimeAndKeepTheCalendarsLook) {
  make(utc(2024, 3, 9), VORLA_DATE_EDIT_SHOW_TIME);
  show();
  EXPECT_TRUE(GTK_WIDGET_VISIBLE(gde_->time_entry));
  vorla_date_edit_set_flags(gde_, VORLA_DATE_EDIT_WEEK_STARTS_ON_MONDAY);
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(gde_->time_entry));
  EXPECT_EQ(vorla_date_edit_get_flags(gde_), VORLA_DATE_EDIT_WEEK_STARTS_ON_MONDAY);
  GtkCalendar *calendar = GTK_CALENDAR(gde_->calendar);
  EXPECT_EQ(gtk_calendar_get_display_options(calendar), GTK_CALENDAR_SHOW_HEADING |
                                                            GTK_CALENDAR_SHOW_DAY_NAMES |
                                                            GTK_CALENDAR_WEEK_START_MONDAY);
  vorla_date_edit_set_flags(gde_, VorlaDateEditFlags(0));
  EXPECT_EQ(gtk_calendar_get_display_options(calendar),
            GTK_CALENDAR_SHOW_HEADING | GTK_CALENDAR_SHOW_DAY_NAMES);
}

TEST_F(DateEditTest, TheEditorReportsNoChildrenButItsInternalOnes) {
  make(utc(2024, 3, 9), VORLA_DATE_EDIT_SHOW_TIME);
  GList *children = gtk_container_get_children(GTK_CONTAINER(gde_));
  EXPECT_EQ(children, nullptr);
  g_list_free(children);
  int internal = 0;
  gtk_container_forall(
      GTK_CONTAINER(gde_), [](GtkWidget *, gpointer n) { ++*(int *)n; }, &internal);
  EXPECT_EQ(internal, 4);
}

// An editor on another display, on a screen that is not its default one,
// opens its calendar there, below its button, and grabs the pointer of
// that display.
TEST_F(DateEditTest, TheCalendarOpensOnTheEditorsScreen) {
  GdkScreen *screen = vorla_test::second_display_screen();
  GdkDisplay *display = gdk_screen_get_display(screen);
  vorla_test::XErrors errors;
  make(utc(1999, 12, 31), 0);
  gtk_window_set_screen(GTK_WINDOW(window_), screen);
  show();
  gtk_button_clicked(GTK_BUTTON(gde_->date_button));
  ASSERT_TRUE(vorla_test::wait_drawn(gde_->cal_popup));
  EXPECT_EQ(gtk_widget_get_screen(gde_->cal_popup), screen);
  EXPECT_TRUE(gdk_display_pointer_is_grabbed(display));
  gint bx, by, px, py;
  gdk_window_get_origin(gde_->date_button->window, &bx, &by);
  gdk_window_get_origin(gde_->cal_popup->window, &px, &py);
  GtkAllocation b = gde_->date_button->allocation;
  EXPECT_EQ(py, by + b.y + b.height);
  vorla_test::press_key(gde_->cal_popup, GDK_KEY_Escape);
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(gde_->cal_popup));
  EXPECT_FALSE(gdk_display_pointer_is_grabbed(display));
  EXPECT_EQ(errors.seen(display), 0);
}

class DateEditPopupTest : public DateEditTest {
 protected:
  void SetUp() override {
    DateEditTest::SetUp();
    make(utc(1999, 12, 31), VORLA_DATE_EDIT_SHOW_TIME);
    show();
    vorla_test::click(gde_->date_button);
    ASSERT_TRUE(vorla_test::wait_drawn(gde_->cal_popup));
  }
  bool popup_shown() { return GTK_WIDGET_VISIBLE(gde_->cal_popup); }
};

TEST_F(DateEditPopupTest, TheCalendarOpensBelowTheButtonAtTheDate) {
  guint year = 0, month = 0, day = 0;
  gtk_calendar_get_date(GTK_CALENDAR(gde_->calendar), &year, &month, &day);
  EXPECT_EQ(std::vector<guint>({year, month, day}), std::vector<guint>({1999, 11, 31}));
  EXPECT_TRUE(gdk_pointer_is_grabbed());
  gint bx, by, px, py;
  gdk_window_get_origin(gde_->date_button->window, &bx, &by);
  gdk_window_get_origin(gde_->cal_popup->window, &px, &py);
  GtkAllocation b = gde_->date_button->allocation;
  EXPECT_EQ(py, by + b.y + b.height);
  EXPECT_EQ(px + gde_->cal_popup->allocation.width, bx + b.x + b.width);
}

TEST_F(DateEditPopupTest, PickingADayWritesItAndLeavesThePopupOpen) {
  EXPECT_EQ(date_changes_, 0);  // opening is no pick
  gtk_calendar_select_month(GTK_CALENDAR(gde_->calendar), 0, 2000);
  date_changes_ = 0;
  gtk_calendar_select_day(GTK_CALENDAR(gde_->calendar), 15);
  EXPECT_EQ(text_of(gde_->date_entry), "1/15/2000");
  EXPECT_EQ(date_changes_, 1);
  EXPECT_TRUE(popup_shown());
  g_signal_emit_by_name(gde_->calendar, "day_selected_double_click");
  gdk_display_sync(gdk_display_get_default());
  process_events();
  EXPECT_FALSE(popup_shown());
  EXPECT_FALSE(gdk_pointer_is_grabbed());
}

TEST_F(DateEditPopupTest, EscapeClosesThePopup) {
  vorla_test::press_key(gde_->cal_popup, GDK_KEY_Escape);
  EXPECT_FALSE(popup_shown());
  EXPECT_FALSE(gdk_pointer_is_grabbed());
}

TEST_F(DateEditPopupTest, AClickOutsideClosesThePopupAndOneInsideDoesNot) {
  gint px, py;
  gdk_window_get_origin(gde_->cal_popup->window, &px, &py);
  vorla_test::XTest pointer;
  // A day of the calendar: a press the calendar takes.
  pointer.move(px + gde_->cal_popup->allocation.width / 2,
               py + gde_->cal_popup->allocation.height * 3 / 4);
  pointer.button(1, true);
  pointer.button(1, false);
  EXPECT_TRUE(popup_shown());
  EXPECT_EQ(date_changes_, 1);
  pointer.move(5, 5);
  pointer.button(1, true);
  pointer.button(1, false);
  EXPECT_FALSE(popup_shown());
  EXPECT_FALSE(gdk_pointer_is_grabbed());
}

// A modal window or a popup menu that takes the application's input while
// the calendar is open leaves the calendar no click to close it by: the
// calendar closes, and its pointer grab goes with it.
TEST_F(DateEditPopupTest, AnotherGrabClosesTheCalendar) {
  using vorla_test::DragCutter;
  vorla_test::OtherWindow other(500, 450);
  DragCutter cutter(650, 450);
  for (auto way : {DragCutter::kModalWindow, DragCutter::kPopupMenu}) {
    SCOPED_TRACE(DragCutter::name(way));
    if (!popup_shown()) {
      vorla_test::click(gde_->date_button);
      ASSERT_TRUE(vorla_test::wait_drawn(gde_->cal_popup));
    }
    ASSERT_TRUE(gdk_pointer_is_grabbed());
    cutter.cut(way, GTK_WIDGET(gde_));
    EXPECT_FALSE(popup_shown());
    cutter.undo(way, GTK_WIDGET(gde_));
    EXPECT_FALSE(popup_shown());
    EXPECT_FALSE(gdk_pointer_is_grabbed());
    EXPECT_EQ(gtk_grab_get_current(), nullptr);
    vorla_test::XTest pointer;
    EXPECT_TRUE(other.takes_a_click(pointer));
  }
}

// The grabs of an open calendar go with the editor: GDK is not left
// believing that the pointer is grabbed by the gone popup.
TEST_F(DateEditPopupTest, DestroyingTheEditorEndsThePopupsGrabs) {
  ASSERT_TRUE(gdk_pointer_is_grabbed());
  ASSERT_EQ(gtk_grab_get_current(), gde_->cal_popup);
  gtk_widget_destroy(window_);
  window_ = nullptr;
  gdk_display_sync(gdk_display_get_default());
  process_events();
  EXPECT_EQ(gtk_grab_get_current(), nullptr);
  EXPECT_FALSE(gdk_pointer_is_grabbed());
}

// An editor made insensitive, hidden, or unmapped with its window while
// its calendar is open closes the calendar: no day is picked into an
// editor that no longer answers, and no grab keeps the other windows from
// their clicks. Back again, the button opens the calendar as before.
TEST_F(DateEditPopupTest, AnEditorThatStopsAnsweringClosesItsCalendar) {
  const struct {
    const char *name;
    void (*away)(GtkWidget *editor, GtkWidget *window);
    void (*back)(GtkWidget *editor, GtkWidget *window);
  } cases[] = {
      {"insensitive", [](GtkWidget *e, GtkWidget *) { gtk_widget_set_sensitive(e, FALSE); },
       [](GtkWidget *e, GtkWidget *) { gtk_widget_set_sensitive(e, TRUE); }},
      {"hidden", [](GtkWidget *e, GtkWidget *) { gtk_widget_hide(e); },
       [](GtkWidget *e, GtkWidget *) { gtk_widget_show(e); }},
      {"window hidden", [](GtkWidget *, GtkWidget *w) { gtk_widget_hide(w); },
       [](GtkWidget *, GtkWidget *w) { vorla_test::show_and_wait(w); }},
  };
  vorla_test::OtherWindow other(500, 450);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    if (!popup_shown()) {
      vorla_test::click(gde_->date_button);
      ASSERT_TRUE(vorla_test::wait_drawn(gde_->cal_popup));
    }
    ASSERT_TRUE(gdk_pointer_is_grabbed());
    c.away(GTK_WIDGET(gde_), window_);
    gdk_display_sync(gdk_display_get_default());
    process_events();
    EXPECT_FALSE(popup_shown());
    EXPECT_FALSE(gdk_pointer_is_grabbed());
    EXPECT_EQ(gtk_grab_get_current(), nullptr);
    vorla_test::XTest pointer;
    EXPECT_TRUE(other.takes_a_click(pointer));
    c.back(GTK_WIDGET(gde_), window_);
    process_events();
    vorla_test::click(gde_->date_button);
    ASSERT_TRUE(vorla_test::wait_drawn(gde_->cal_popup));
    EXPECT_TRUE(gdk_pointer_is_grabbed());
  }
}

// The application's handlers on the calendar may close the editor's window
// while the calendar is set to the entry's date for opening (the editor's
// own handler held back) or while it is shown: the calendar opens no
// more, nothing of the editor is touched after it went, and no grab is
// left behind, in GTK or on the server. Held by the caller or not.
TEST_F(DateEditTest, ACalendarHandlerMayCloseTheEditorWhileTheCalendarOpens) {
  const struct {
    bool on_popup;  // else on the calendar
    const char *signal;
  } cases[] = {{false, "month_changed"}, {false, "day_selected"}, {true, "show"}};
  for (const auto &c : cases)
    for (bool held : {false, true}) {
      SCOPED_TRACE(std::string(c.signal) + (held ? ", held" : ""));
      make(utc(1999, 12, 31), 0);
      show();
      gtk_entry_set_text(GTK_ENTRY(gde_->date_entry), "3/4/2001");
      VorlaDateEdit *gde = gde_;
      if (held) g_object_ref(gde);
      g_signal_connect_data(c.on_popup ? gde->cal_popup : gde->calendar, c.signal,
                            G_CALLBACK(+[](GtkWidget **w) {
                              if (*w) gtk_widget_destroy(std::exchange(*w, nullptr));
                            }),
                            &window_, nullptr, GConnectFlags(G_CONNECT_SWAPPED | G_CONNECT_AFTER));
      vorla_test::LogCapture log;
      gtk_button_clicked(GTK_BUTTON(gde->date_button));
      gdk_display_sync(gdk_display_get_default());
      process_events();
      EXPECT_EQ(window_, nullptr);
      EXPECT_EQ(log.count(GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)), 0u);
      EXPECT_EQ(gtk_grab_get_current(), nullptr);
      EXPECT_FALSE(gdk_pointer_is_grabbed());
      if (held) g_object_unref(gde);
      gde_ = nullptr;
    }
}

// The application's handlers on the calendar, or on its showing, may make
// the editor insensitive while the calendar opens: the editor answers no
// more, and the calendar neither shows nor takes a grab, in GTK or on the
// server, that no window would give back.
TEST_F(DateEditTest, AnEditorMadeInsensitiveWhileTheCalendarOpensOpensNone) {
  const struct {
    bool on_popup;  // else on the calendar
    const char *signal;
  } cases[] = {{false, "month_changed"}, {false, "day_selected"}, {true, "show"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.signal);
    make(utc(1999, 12, 31), 0);
    show();
    gtk_entry_set_text(GTK_ENTRY(gde_->date_entry), "3/4/2001");
    g_signal_connect_data(
        c.on_popup ? gde_->cal_popup : gde_->calendar, c.signal,
        G_CALLBACK(+[](GtkWidget *editor) { gtk_widget_set_sensitive(editor, FALSE); }), gde_,
        nullptr, GConnectFlags(G_CONNECT_SWAPPED | G_CONNECT_AFTER));
    gtk_button_clicked(GTK_BUTTON(gde_->date_button));
    gdk_display_sync(gdk_display_get_default());
    process_events();
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(gde_->cal_popup));
    EXPECT_EQ(gtk_grab_get_current(), nullptr);
    EXPECT_FALSE(gdk_pointer_is_grabbed());
    gtk_widget_destroy(std::exchange(window_, nullptr));
    gde_ = nullptr;
  }
}

// A typed day or month beyond its range runs on into the next, as the
// editor reads the date back: the calendar opens at that day, and is not
// handed a month or day it refuses.
TEST_F(DateEditTest, TheCalendarOpensAtTheDayAnOutOfRangeDateMeans) {
  make(utc(1999, 12, 31), VORLA_DATE_EDIT_SHOW_TIME);
  show();
  const struct {
    const char *text;
    guint year, month, day;  // month 0 to 11, as the calendar counts
  } cases[] = {
      {"13/45/2000", 2001, 1, 14},
      {"2/30/2000", 2000, 2, 1},
      {"0/0/2000", 1999, 10, 30},
      {"-1/-1/2000", 1999, 9, 30},
      // The numbers at the ends of the int range: the smallest month,
      // 178956971 years back, and a year that the month carries past the
      // largest, shown as the largest.
      {"-2147483648/1/2000", guint(2000 - 178956971), 4, 1},
      {"13/1/2147483647", guint(G_MAXINT), 0, 1},
  };
  for (const auto &c : cases) {
    gtk_entry_set_text(GTK_ENTRY(gde_->date_entry), c.text);
    vorla_test::LogCapture log;
    vorla_test::click(gde_->date_button);
    ASSERT_TRUE(vorla_test::wait_drawn(gde_->cal_popup)) << c.text;
    EXPECT_EQ(log.count(GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)), 0u) << c.text;
    guint year = 0, month = 0, day = 0;
    gtk_calendar_get_date(GTK_CALENDAR(gde_->calendar), &year, &month, &day);
    EXPECT_EQ(std::vector<guint>({year, month, day}), std::vector<guint>({c.year, c.month, c.day}))
        << c.text;
    EXPECT_EQ(text_of(gde_->date_entry), c.text);  // opening is no pick
    vorla_test::press_key(gde_->cal_popup, GDK_KEY_Escape);
    ASSERT_FALSE(GTK_WIDGET_VISIBLE(gde_->cal_popup));
  }
}

// A caller may hold the editor past its destroy, which takes its entries,
// menu and calendar with it: every call then does nothing, get_date gives
// -1, and a second destroy is harmless.
TEST_F(DateEditTest, AnEditorHeldPastItsDestroyTakesEveryCall) {
  make(utc(1999, 12, 31, 10, 15), VORLA_DATE_EDIT_SHOW_TIME);
  show();
  g_object_ref(gde_);
  gtk_widget_destroy(window_);
  window_ = nullptr;
  process_events();
  vorla_test::LogCapture log;
  vorla_date_edit_set_time(gde_, utc(2001, 2, 3));
  vorla_date_edit_set_popup_range(gde_, 1, 2);
  EXPECT_EQ(vorla_date_edit_get_date(gde_), time_t(-1));
  vorla_date_edit_set_flags(
      gde_, VorlaDateEditFlags(VORLA_DATE_EDIT_24_HR | VORLA_DATE_EDIT_WEEK_STARTS_ON_MONDAY));
  vorla_date_edit_set_flags(gde_, VORLA_DATE_EDIT_SHOW_TIME);
  EXPECT_EQ(vorla_date_edit_get_flags(gde_), VORLA_DATE_EDIT_SHOW_TIME);
  gtk_widget_destroy(GTK_WIDGET(gde_));
  EXPECT_EQ(log.count(GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)), 0u);
  g_object_unref(gde_);
  gde_ = nullptr;
}

TEST(DateEditChecks, GetDateEndsTheProcessOnABadEditor) {
  EXPECT_DEATH(vorla_date_edit_get_date(nullptr), "assertion failed: \\(gde != NULL\\)");
}

}  // namespace
