// vttest in the widget against vttest in tmux: the same program with the
// same keys, its cursor-movement and screen-feature menus, the screen text
// taken at each of its pauses on both sides. In tmux, vttest runs behind
// yvt-intended, which writes this terminal's intended differences into its
// output where a rewrite can (line feeds that return to column 0, fixed
// tab stops, no DECALN, no 132-column switch). The screens must then
// agree, except these, where the difference lies in where the cursor
// goes:
//
//   - the autowrap tests (cursor movements, screens 2 and 3): from the
//     pending-wrap position a backspace goes to the last column here, one
//     column right of where a VT100 (and tmux) puts it;
//   - the controls inside escape sequences (cursor movements, screen 4):
//     VT is no line feed here, so the line that moves with it differs;
//   - the tab test (screen features, screen 1): a tab past the last stop
//     goes to the pending-wrap position here, where tmux stops in the last
//     column;
//   - the origin-mode test (screen features, screen 10): tmux puts the
//     origin-mode line near the top, this terminal at the bottom of the
//     screen as vttest asks.
#include "widget-fixture.h"
#include "x-test.h"

#include <string>
#include <vector>

#include "tmux-session.h"

namespace {

constexpr int kSettleMs = 300;
constexpr int kScreenTimeoutMs = 15000;

using Rows = std::vector<std::string>;

bool shows_prompt(const Rows &rows) {
  for (const std::string &r : rows)
    if (r.find("Push <RETURN>") != std::string::npos ||
        r.find("Enter choice number") != std::string::npos)
      return true;
  return false;
}

bool is_menu(const Rows &rows) {
  for (const std::string &r : rows)
    if (r.find("Enter choice number") != std::string::npos) return true;
  return false;
}

// A terminal that runs vttest: its screen and its keyboard.
class Side {
 public:
  virtual ~Side() = default;
  virtual Rows rows() = 0;
  virtual void type(const std::string &text) = 0;

  // Waits until the screen shows a prompt and has stood still.
  Rows settle() {
    Rows last = rows();
    gint64 still_since = g_get_monotonic_time();
    gint64 end = still_since + gint64(kScreenTimeoutMs) * 1000;
    while (g_get_monotonic_time() < end) {
      idle(50);
      Rows now = rows();
      if (now != last) {
        last = now;
        still_since = g_get_monotonic_time();
      } else if (shows_prompt(now) && g_get_monotonic_time() - still_since >= kSettleMs * 1000) {
        return now;
      }
    }
    return last;
  }

 protected:
  virtual void idle(int ms) { g_usleep(static_cast<gulong>(ms) * 1000); }
};

class WidgetSide : public Side {
 public:
  bool start() { return w_.run("exec env LC_ALL=C vttest") > 0; }
  Rows rows() override {
    Rows out;
    for (int r = 0; r < w_.vt()->height; r++) out.push_back(w_.tmux_row(r, true));
    return out;
  }
  void type(const std::string &text) override {
    vt_writechild(w_.vt(), text.data(), static_cast<int>(text.size()));
  }

 protected:
  void idle(int ms) override {
    gint64 end = g_get_monotonic_time() + gint64(ms) * 1000;
    while (g_get_monotonic_time() < end) {
      vorla_test::process_events();
      g_usleep(2000);
    }
  }

 private:
  yvt_test::TermWindow w_;
};

class TmuxSide : public Side {
 public:
  bool start(std::string *error) {
    return server_.start("exec env LC_ALL=C " VORLA_BINARY_DIR "/tests/yvt/yvt-intended vttest",
                         error);
  }
  Rows rows() override {
    std::string error;
    return server_.capture(&error).rows;
  }
  void type(const std::string &text) override {
    std::string error;
    server_.type(text, &error);
  }

 private:
  yvt_test::TmuxServer server_;
};

// The screens at each pause of one menu, until vttest shows its menu
// again.
std::vector<Rows> run_menu(Side &side, const std::string &choice) {
  std::vector<Rows> screens;
  side.type(choice + "\r");
  for (int i = 0; i < 40; i++) {
    Rows screen = side.settle();
    if (is_menu(screen) || !shows_prompt(screen)) break;
    screens.push_back(screen);
    side.type("\r");
  }
  return screens;
}

struct IntendedDifference {
  const char *menu;
  size_t screen;  // from 0, in the order of the pauses
  const char *reason;
};

const IntendedDifference kIntended[] = {
    {"1", 2, "backspace from the pending-wrap position"},
    {"1", 3, "backspace from the pending-wrap position, 132 columns"},
    {"1", 4, "VT inside an escape sequence"},
    {"2", 1, "tab past the last stop"},
    {"2", 10, "origin mode"},
};

const char *intended(const std::string &menu, size_t screen) {
  for (const IntendedDifference &d : kIntended)
    if (menu == d.menu && screen == d.screen) return d.reason;
  return nullptr;
}

std::string show(const Rows &rows) {
  std::string out;
  for (const std::string &r : rows) out += "|" + r + "\n";
  return out;
}

TEST(VttestComparison, CursorAndScreenMenusAgreeWithTmux) {
  gchar *vttest = g_find_program_in_path("vttest");
  if (vttest == nullptr || !yvt_test::tmux_installed()) {
    g_free(vttest);
    GTEST_SKIP() << "vttest or tmux is not installed";
  }
  g_free(vttest);

  WidgetSide ours;
  TmuxSide theirs;
  std::string error;
  ASSERT_TRUE(ours.start());
  ASSERT_TRUE(theirs.start(&error)) << error;
  ASSERT_TRUE(is_menu(ours.settle())) << show(ours.rows());
  ASSERT_TRUE(is_menu(theirs.settle())) << show(theirs.rows());

  for (const std::string menu : {"1", "2"}) {
    std::vector<Rows> a = run_menu(ours, menu);
    std::vector<Rows> b = run_menu(theirs, menu);
    ASSERT_EQ(a.size(), b.size()) << "menu " << menu;
    EXPECT_GT(a.size(), 2u) << "menu " << menu;
    for (size_t i = 0; i < a.size(); i++) {
      if (intended(menu, i) != nullptr) continue;
      EXPECT_EQ(a[i], b[i]) << "menu " << menu << " screen " << i << "\nours:\n"
                            << show(a[i]) << "tmux:\n"
                            << show(b[i]);
    }
  }
  ours.type("0\r");
  theirs.type("0\r");
}

}  // namespace
