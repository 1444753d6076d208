// The date editor's texts read back: a date written month/day/year and a
// time written "%H:%M" or "%I:%M %p". Plain string handling, tested on its
// own.
#ifndef VORLA_DATEEDIT_TEXT_H
#define VORLA_DATEEDIT_TEXT_H

#include <stdio.h>
#include <stdlib.h>
#include <strings.h>
#include <time.h>

#include <algorithm>
#include <string>

#include "vorla-clamp.h"

namespace vorla_dateedit {

// Years written with one or two digits count from 1900 (99 is 1999);
// longer ones are the years they say, 1850 as well as 2024.
constexpr int kFirstFullYear = 1900;
constexpr int kMostShortYearDigits = 2;

struct Date {
  int month, day, year;  // month 1 to 12, the full year
};

// The month, day and year of "%d/%d/%d". The parts a text lacks are those
// of fallback (today, as a rule).
inline Date parse_date(const char *text, const Date &fallback) {
  Date d = fallback;
  int start = -1, end = -1;
  sscanf(text, "%d/%d/ %n%d%n", &d.month, &d.day, &start, &d.year, &end);
  if (end < 0) return d;  // the year is the fallback's, a full one
  int digits = end - start - (text[start] == '-' || text[start] == '+');
  if (digits <= kMostShortYearDigits) d.year += kFirstFullYear;
  return d;
}

// The date in a broken-down time: the month counted from 0 and the year
// from 1900, which for the numbers at the ends of the int range are the
// nearest the int holds.
inline void put_date(const Date &d, struct tm *tm) {
  tm->tm_year = vorla::clamp_int(static_cast<long long>(d.year) - kFirstFullYear);
  tm->tm_mon = vorla::clamp_int(static_cast<long long>(d.month) - 1);
  tm->tm_mday = d.day;
}

// The day the date means when its month or day is beyond its range: it
// runs on into the following (or back into the preceding) months, as
// mktime counts it.
inline Date normalised(const Date &d) {
  struct tm tm = {};
  put_date(d, &tm);
  tm.tm_hour = 12;  // clear of the hour a change of daylight saving time skips
  tm.tm_isdst = -1;
  // A date the C library cannot place keeps its year, with its month and
  // day within their ranges.
  if (mktime(&tm) == time_t(-1))
    return {std::clamp(d.month, 1, 12), std::clamp(d.day, 1, 31), d.year};
  return {tm.tm_mon + 1, tm.tm_mday,
          vorla::clamp_int(static_cast<long long>(tm.tm_year) + kFirstFullYear)};
}

struct Time {
  int hour, minute;
};

// The parts of the text between colons and blanks: the hour, the minute,
// and a third part "PM" (any case) adding 12 to an hour up to 11.
// "12:xx AM", as "%I" writes the first hour of the day, is hour 0. A part
// that is missing counts as 0. pm and am are the locale's own words for
// the two halves of the day, as "%p" writes them (NULL or empty: none);
// they count as "PM" and "AM" do.
inline Time parse_time(const char *text, const char *pm = nullptr, const char *am = nullptr) {
  Time t = {0, 0};
  std::string s = text;
  std::string parts[3];
  size_t pos = 0;
  for (std::string &part : parts) {
    pos = s.find_first_not_of(": ", pos);
    if (pos == std::string::npos) break;
    size_t end = s.find_first_of(": ", pos);
    part = s.substr(pos, end == std::string::npos ? end : end - pos);
    pos = end;
  }
  t.hour = atoi(parts[0].c_str());
  t.minute = atoi(parts[1].c_str());
  auto is = [&parts](const char *english, const char *own) {
    return strcasecmp(parts[2].c_str(), english) == 0 || (own && *own && parts[2] == own);
  };
  if (is("PM", pm) && t.hour <= 11) t.hour += 12;
  if (is("AM", am) && t.hour == 12) t.hour = 0;
  return t;
}

}  // namespace vorla_dateedit

#endif
