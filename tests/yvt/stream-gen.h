// Random byte streams for the terminal emulator.
//
// comparable_stream: streams over the subset that the outside comparison
// checks against tmux (text, CR LF, CUP, ED, EL, IL, DL, ICH, DCH, ECH,
// DECSTBM, IND, RI, NEL, SGR, SO/SI and the line-drawing set). It keeps
// a small model of the cursor so that it stays clear of the places where
// this terminal differs on purpose, and it returns the copy for tmux with
// those intended differences written out:
//   - LF and IND also return to column 0 here: tmux's copy gets a CR
//     before each;
//   - G1 starts as the line-drawing set here: tmux's copy designates it
//     first (ESC ) 0);
//   - DECSTBM homes to the region's top here and to row 0 in tmux: a CUP
//     always follows it;
//   - LF below the region scrolls the region here, RI above it scrolls
//     down: the cursor is kept inside the region;
//   - erasing, and inserting or deleting characters, from the
//     pending-wrap column differ: they (and IL, DL and RI) are only made
//     from a real column.
//
// rich_stream: anything the parser knows, for the update and fuzz checks.
#ifndef YVT_TEST_STREAM_GEN_H
#define YVT_TEST_STREAM_GEN_H

#include <stdint.h>

#include <random>
#include <string>

namespace yvt_test {

struct ComparableStream {
  std::string ours;
  std::string theirs;
};

class StreamGen {
 public:
  explicit StreamGen(uint32_t seed, int cols = 80, int rows = 24)
      : rng_(seed), cols_(cols), rows_(rows) {}

  ComparableStream comparable(int ops) {
    ComparableStream s;
    s.theirs = "\033)0";
    x_ = 0;
    y_ = 0;
    top_ = 0;
    bottom_ = rows_ - 1;
    shifted_ = false;
    for (int i = 0; i < ops; i++) comparable_op(s);
    return s;
  }

  std::string rich(int ops) {
    std::string out;
    for (int i = 0; i < ops; i++) rich_op(out);
    return out;
  }

 private:
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool chance(int percent) { return pick(0, 99) < percent; }

  void both(ComparableStream &s, const std::string &bytes) {
    s.ours += bytes;
    s.theirs += bytes;
  }

  // The cursor after a line feed, the cursor being inside the region.
  void line_feed() {
    x_ = 0;
    if (y_ < bottom_) y_++;
  }

  void text(ComparableStream &s) {
    int n = chance(20) ? pick(60, 200) : pick(1, 20);
    std::string t;
    for (int i = 0; i < n; i++) {
      t += static_cast<char>(chance(10) ? pick('j', 'x') : pick(32, 126));
      if (x_ >= cols_) line_feed();
      x_++;
    }
    both(s, t);
  }

  void cup(ComparableStream &s) {
    int row = pick(top_, bottom_);
    int col = chance(10) ? pick(cols_, cols_ + 20) : pick(0, cols_ - 1);
    both(s, "\033[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H");
    x_ = col < cols_ ? col : cols_ - 1;
    y_ = row;
  }

  std::string count_param() {
    int n = pick(0, 6);
    return n == 0 && chance(50) ? "" : std::to_string(n);
  }

  void comparable_op(ComparableStream &s) {
    bool real_column = x_ < cols_;
    switch (pick(0, 19)) {
      case 0:
      case 1:
      case 2:
      case 3:
      case 4: text(s); break;
      case 5:
        both(s, "\r");
        x_ = 0;
        break;
      case 6:
        both(s, "\r\n");
        line_feed();
        break;
      case 7:
        s.ours += "\n";
        s.theirs += "\r\n";
        line_feed();
        break;
      case 8: cup(s); break;
      case 9:
        if (real_column) both(s, "\033[" + std::to_string(pick(0, 2)) + "J");
        break;
      case 10:
        if (real_column)
          both(s, "\033[" + std::string(chance(30) ? "" : std::to_string(pick(0, 2))) + "K");
        break;
      case 11:
        if (real_column) both(s, "\033[" + count_param() + (chance(50) ? "L" : "M"));
        break;
      case 12: {
        static const char finals[] = {'@', 'P', 'X'};
        if (real_column) both(s, "\033[" + count_param() + finals[pick(0, 2)]);
        break;
      }
      case 13:
        if (chance(30)) {
          both(s, "\033[r");
          top_ = 0;
          bottom_ = rows_ - 1;
        } else {
          top_ = pick(0, rows_ - 2);
          bottom_ = pick(top_ + 1, rows_ - 1);
          both(s, "\033[" + std::to_string(top_ + 1) + ";" + std::to_string(bottom_ + 1) + "r");
        }
        cup(s);
        break;
      case 14:
        s.ours += "\033D";
        s.theirs += "\r\033D";
        line_feed();
        break;
      case 15:
        if (real_column) {
          both(s, "\033M");
          if (y_ > top_) y_--;
        }
        break;
      case 16:
        both(s, "\033E");
        line_feed();
        break;
      case 17: {
        static const int sgr[] = {0,  1,  4,  5,  7,  22, 24, 27, 31, 32,
                                  34, 37, 39, 41, 43, 47, 49, 92, 104};
        std::string seq = "\033[";
        int n = pick(0, 3);
        for (int i = 0; i < n; i++)
          seq += (i ? ";" : "") + std::to_string(sgr[pick(0, sizeof sgr / sizeof sgr[0] - 1)]);
        both(s, seq + "m");
        break;
      }
      case 18:
        both(s, shifted_ ? "\017" : "\016");
        shifted_ = !shifted_;
        break;
      case 19:
        // ESC ( B while G1 is shifted in would end line drawing here (the
        // designation takes effect at once) but not in tmux.
        if (!shifted_)
          both(s, chance(50) ? "\033(0" : "\033(B");
        else
          both(s, "\033(0");
        break;
    }
  }

  void rich_op(std::string &out) {
    static const char *const fixed[] = {
        "\r",      "\n",      "\t",           "\b",       "\016",     "\017",      "\007",
        "\033D",   "\033M",   "\033E",        "\0337",    "\0338",    "\033=",     "\033>",
        "\033c",   "\033(0",  "\033(B",       "\033)0",   "\033#8",   "\033[?47h", "\033[?47l",
        "\033[4h", "\033[4l", "\033[?7l",     "\033[?7h", "\033[?6h", "\033[?6l",  "\033[?1000h",
        "\033OA",  "\033OB",  "\033]0;t\007", "\033[r",   "\x8d",     "\x9b",      "\x7f",
        "\033[6n", "\033[c",
    };
    static const char finals[] = "@ABCDGHJKLMPSTXZ^dfmr}";
    int kind = pick(0, 9);
    if (kind < 4) {
      int n = pick(1, 40);
      for (int i = 0; i < n; i++)
        out += static_cast<char>(chance(5) ? pick(160, 255) : pick(32, 126));
    } else if (kind < 6) {
      out += fixed[pick(0, sizeof fixed / sizeof fixed[0] - 1)];
    } else if (kind < 9) {
      out += "\033[";
      int n = pick(0, 2);
      for (int i = 0; i < n; i++) out += (i ? ";" : "") + std::to_string(pick(0, 30));
      if (chance(5)) out += ' ';
      out += finals[pick(0, sizeof finals - 2)];
    } else {
      out += "\033['" + std::to_string(pick(0, 3)) + "~";
    }
  }

  std::mt19937 rng_;
  int cols_, rows_;
  int x_ = 0, y_ = 0, top_ = 0, bottom_ = 0;
  bool shifted_ = false;
};

}  // namespace yvt_test

#endif
