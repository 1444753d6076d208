// Desktop events reach the installed listener with all their words.

#include "vorla-events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A listener that copies an announcement into the Heard behind its data pointer is installed, fed
// through both notify calls, then taken out. The words are replaced on each call while the count
// keeps growing, so the final count shows that nothing is heard after removal.
struct Heard {
  std::vector<std::string> words;  // message, level, then the further words
  int calls = 0;
};

void listen(const char *message, const char *level, const char *const *supinfo, gpointer data) {
  auto *h = static_cast<Heard *>(data);
  ++h->calls;
  h->words = {message ? message : "(null)", level ? level : "(null)"};
  for (const char *const *w = supinfo; w && *w; ++w) h->words.push_back(*w);
}

TEST(Events, ListenerHearsEveryAnnouncementWithItsWords) {
  Heard heard;
  EXPECT_EQ(vorla_event_set_listener(listen, &heard), nullptr);
  vorla_event_notify("Disk full", "error", "disk", "sda1", NULL);
  EXPECT_EQ(heard.words, (std::vector<std::string>{"Disk full", "error", "disk", "sda1"}));
  const char *more[] = {"one", nullptr};
  vorla_event_notify_vector("Saved", "info", more);
  EXPECT_EQ(heard.words, (std::vector<std::string>{"Saved", "info", "one"}));
  vorla_event_notify_vector("Bare", "question", nullptr);
  EXPECT_EQ(heard.words, (std::vector<std::string>{"Bare", "question"}));
  EXPECT_EQ(heard.calls, 3);
  // Setting a listener returns the one it replaces: null at first, listen here. Heard is a local,
  // so its listener goes before it does.
  EXPECT_EQ(vorla_event_set_listener(nullptr, nullptr), listen);
  vorla_event_notify("Unheard", "info", NULL);
  EXPECT_EQ(heard.calls, 3);
}

}  // namespace
