// The date editor's texts read back.

#include "widgets/dateedit-text.h"

#include <gtest/gtest.h>

namespace {

TEST(DateEditText, DatesAreMonthDayYear) {
  const vorla_dateedit::Date today = {5, 17, 2024};
  const struct {
    const char *text;
    int month, day, year;
  } rows[] = {
      {"12/31/99", 12, 31, 1999},  // a short year counts from 1900
      {"1/1/2000", 1, 1, 2000},   {"7/4/1999", 7, 4, 1999},
      {"2/29/0", 2, 29, 1900},    {"7/4", 7, 4, 2024},     // what is missing is today's
      {"7/4/1850", 7, 4, 1850},   {"1/1/999", 1, 1, 999},  // longer years are full years
      {"", 5, 17, 2024},          {"next week", 5, 17, 2024},
  };
  for (const auto &r : rows) {
    vorla_dateedit::Date d = vorla_dateedit::parse_date(r.text, today);
    EXPECT_EQ(d.month, r.month) << r.text;
    EXPECT_EQ(d.day, r.day) << r.text;
    EXPECT_EQ(d.year, r.year) << r.text;
  }
}

TEST(DateEditText, TimesInTwelveAndTwentyFourHours) {
  const struct {
    const char *text;
    int hour, minute;
  } rows[] = {
      {"01:05 PM", 13, 5},  {"11:45 AM", 11, 45}, {"12:30 PM", 12, 30},
      {"12:30 AM", 0, 30},  // the first hour of the day, as %I writes it
      {"07:15 pm", 19, 15}, {"13:05", 13, 5},     {"13:05 PM", 13, 5},
      {"9", 9, 0},          {"", 0, 0},           {"8:", 8, 0},
  };
  for (const auto &r : rows) {
    vorla_dateedit::Time t = vorla_dateedit::parse_time(r.text);
    EXPECT_EQ(t.hour, r.hour) << r.text;
    EXPECT_EQ(t.minute, r.minute) << r.text;
  }
}

}  // namespace
