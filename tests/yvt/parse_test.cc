// The escape parser and the control functions it dispatches: what a byte
// stream makes of the screen, the cursor and the attributes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "term-fixture.h"

using yvt_test::Term;

namespace {

// Feeds byte streams to terminals and compares what they leave behind with literal screens, cursor
// positions, raw cells, modes and callback calls. A table of screen cases runs through one
// parameterised test, while the tests after it look at single cells or parser fields. Title and
// bell callbacks reach the test's own storage through the pointer given to the terminal's
// constructor, so that storage is declared before the terminal. The last test replays its streams
// broken at many offsets, which holds the parser to keeping all its state between feeds.
std::string repeat(char c, int n) { return std::string(static_cast<size_t>(n), c); }

// No line break follows the last row, so the cursor stays behind its text: grid(3) ends at column
// 8 of row 2, which the erase cases start from or keep.
std::string grid(int rows) {
  std::string out;
  for (int r = 0; r < rows; r++) out += "abcdefgh" + std::string(r + 1 < rows ? "\r\n" : "");
  return out;
}

struct ScreenCase {
  const char *name;
  std::string input;
  // Only as many rows as are listed get compared, so a trailing empty string is a real check that
  // the row is blank.
  std::vector<std::string> rows;  // the first rows of the screen
  // Both count from 0. The column can equal the width, 80, when the last column has been written
  // and the wrap is still pending.
  int cursor_x, cursor_y;
};

class ScreenCases : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ScreenCases, GiveTheirScreen) {
  const ScreenCase &c = GetParam();
  Term t(80, 24);
  t.feed(c.input);
  // Rows are compared without their trailing blanks: a line erased from column 3 on reads as
  // "abc", not as 80 characters.
  EXPECT_EQ(t.rows(static_cast<int>(c.rows.size())), c.rows);
  EXPECT_EQ(t.vt()->cursor_x, c.cursor_x);
  EXPECT_EQ(t.vt()->cursor_y, c.cursor_y);
}

// Sequences count from 1 and the expected cursor from 0: ESC [ 5;10 H and an X write column 9 of
// row 4 and leave the cursor at 10, 4. An octal escape in a literal takes at most three digits, so
// \0337 is ESC and then the digit 7. Erasing up to the cursor includes its cell: at column 3,
// "abcdefgh" keeps "efgh" from column 4. A region's edge stops a cursor move that starts inside
// it; from outside, the screen's edge does, so row 2 moved up by 5 ends on row 0.
const ScreenCase screen_cases[] = {
    {"EightiethCharacterLeavesPendingWrap", repeat('a', 80), {repeat('a', 80), ""}, 80, 0},
    {"EightyFirstCharacterWraps", repeat('a', 80) + "b", {repeat('a', 80), "b"}, 1, 1},
    {"AutowrapOffOverwritesLastColumn",
     "\033[?7l" + repeat('a', 80) + "b",
     {repeat('a', 79) + "b", ""},
     80,
     0},
    {"LineFeedReturnsToColumnZero", "ab\ncd", {"ab", "cd"}, 2, 1},
    {"SecondEscapeAbandonsSequence", "\033[5\033[6n", {"[6n"}, 3, 0},
    {"EscapeBeforeControlDropsBoth", "ab\033\rc", {"abc"}, 3, 0},
    {"HighControlActsAsCarriageReturn", "abc\x8dX", {"Xbc"}, 1, 0},
    {"HighEscapeIsIgnored", "a\x9b[1m", {"a[1m"}, 4, 0},
    {"CursorPosition", "\033[5;10HX", {"", "", "", "", "         X"}, 10, 4},
    {"CursorPositionZeroCountsAsOne", "\033[0;0HX", {"X"}, 1, 0},
    {"CursorPositionClampsToScreen", "\033[99;999H", {""}, 79, 23},
    {"EraseDisplayAboveKeepsRightOfCursor",
     grid(3) + "\033[3;4H\033[1J",
     {"", "", "    efgh"},
     3,
     2},
    {"EraseDisplayBelow", grid(3) + "\033[2;3H\033[J", {"abcdefgh", "ab", ""}, 2, 1},
    {"EraseDisplayAll", grid(3) + "\033[2J", {"", "", ""}, 8, 2},
    {"EraseLineToEnd", "abcdefgh\033[4G\033[K", {"abc"}, 3, 0},
    {"EraseLineToCursor", "abcdefgh\033[4G\033[1K", {"    efgh"}, 3, 0},
    {"EraseLineWhole", "abcdefgh\033[2K", {""}, 8, 0},
    {"EraseThreeAtColumnFive", "abcdefghij\033[6G\033[3X", {"abcde   ij"}, 5, 0},
    {"EraseCharactersStopsAtLastColumn",
     repeat('a', 80) + "\033[78G\033[9X",
     {repeat('a', 77)},
     77,
     0},
    {"InsertCharacters", "abcdef\033[3G\033[2@", {"ab  cdef"}, 2, 0},
    {"DeleteCharacters", "abcdef\033[3G\033[2P", {"abef"}, 2, 0},
    {"InsertMode", "abc\r\033[4hXY\033[4lZ", {"XYZbc"}, 3, 0},
    // A character that wraps in insert mode is inserted on the next line.
    {"InsertModeWrapsBeforeInserting",
     "\r\nxyz\033[A\r" + repeat('a', 80) + "\033[4hB",
     {repeat('a', 80), "Bxyz"},
     1,
     1},
    {"InsertLinesPushRegionDown",
     grid(4) + "\033[2;1H\033[L",
     {"abcdefgh", "", "abcdefgh", "abcdefgh", "abcdefgh"},
     0,
     1},
    {"DeleteLinesPullRegionUp", "1\r\n2\r\n3\r\n4\033[2;1H\033[2M", {"1", "4", "", ""}, 0, 1},
    {"ScrollUp", "1\r\n2\r\n3\033[2S", {"3", "", ""}, 1, 2},
    {"ScrollDown", "1\r\n2\r\n3\033[T", {"", "1", "2", "3"}, 1, 2},
    {"ScrollDownByCaret", "1\033[^", {"", "1"}, 1, 0},
    {"RegionHomesCursorToItsTop", "\033[5;10r", {""}, 0, 4},
    {"EmptyRegionResetsWholeScreen", "\033[5;10r\033[r", {""}, 0, 0},
    // A bottom of 0, or none after the separator, is the screen's last
    // row, as an empty count is one: the region is not cut to one row.
    {"RegionBottomZeroIsTheLastRow", "top\033[5;0r\033[24;1H\n", {"top"}, 0, 23},
    {"RegionWithoutBottomScrollsWholeScreen", "1\r\n2\033[;r\033[24;1H\n", {"2", ""}, 0, 23},
    {"LineFeedScrollsOnlyRegion", "top\033[2;3r\033[3;1Hx\ny\nz", {"top", "y", "z", ""}, 1, 2},
    // The last row of a region is where it scrolls, and no further.
    {"LineFeedOnRegionLastRowScrollsRegion",
     "top\033[2;4r\033[2;1Ha\r\nb\r\nc\r\nd",
     {"top", "b", "c", "d", ""},
     1,
     3},
    {"InsertLineOnRegionLastRowClearsOnlyIt",
     "1\r\n2\r\n3\r\n4\r\n5\033[2;4r\033[4;1H\033[L",
     {"1", "2", "3", "", "5"},
     0,
     3},
    {"DeleteLineOnRegionLastRowClearsOnlyIt",
     "1\r\n2\r\n3\r\n4\r\n5\033[2;4r\033[4;1H\033[M",
     {"1", "2", "3", "", "5"},
     0,
     3},
    {"ReverseIndexOnRegionTopLosesItsLastRow",
     "1\r\n2\r\n3\r\n4\r\n5\033[2;4r\033[2;1H\033M",
     {"1", "", "2", "3", "5"},
     0,
     1},
    {"ScrollUpMovesOnlyTheRegion",
     "1\r\n2\r\n3\r\n4\r\n5\033[2;4r\033[4;1H\033[2S",
     {"1", "4", "", "", "5"},
     0,
     3},
    {"LineFeedOnScreenBottomBelowRegionDoesNotScroll", "\033[2;4r\033[24;1Ha\nb",
     [] {
       // The cursor starts on row 23, below the region of rows 1 to 3. The line feed only returns
       // it to column 0, where b overwrites a, so 23 blank rows stay above it.
       std::vector<std::string> rows(23);
       rows.push_back("b");
       return rows;
     }(),
     1, 23},
    {"IndexIsLineFeed", "ab\033Dc", {"ab", "c"}, 1, 1},
    {"NextLine", "ab\033Ec", {"ab", "c"}, 1, 1},
    {"ReverseIndexAtTopScrollsDown", "ab\033Mc", {"  c", "ab"}, 3, 0},
    {"ReverseIndexMovesUp", "a\r\nb\033Mc", {"ac", "b"}, 2, 0},
    {"OriginModeHomesToRegion", "\033[6;11r\033[?6h", {""}, 0, 5},
    {"OriginModeHome", "\033[6;11r\033[?6h\033[2;2H\033[H", {""}, 0, 5},
    {"OriginModeClampsToRegion", "\033[6;11r\033[?6h\033[99;1H", {""}, 0, 10},
    {"OriginModeResetHomesScreen", "\033[6;11r\033[?6h\033[?6l", {""}, 0, 0},
    {"CursorUpStopsAtRegionTop", "\033[5;10r\033[8;1H\033[9A", {""}, 0, 4},
    {"CursorUpAboveRegionNeverMovesDown", "\033[5;10r\033[3;1H\033[5A", {""}, 0, 0},
    {"CursorDownStopsAtRegionBottom", "\033[5;10r\033[6;1H\033[30B", {""}, 0, 9},
    {"CursorDownBelowRegionNeverMovesUp", "\033[5;10r\033[20;1H\033[2B", {""}, 0, 21},
    {"CursorForwardStopsAtLastColumn", "\033[200C", {""}, 79, 0},
    {"CursorBackStopsAtColumnZero", "ab\033[5D", {"ab"}, 0, 0},
    {"EscapeOMovesByOne", "\033[5;5H\033OA\033OD", {""}, 3, 3},
    {"ColumnAbsolute", "\033[10G", {""}, 9, 0},
    {"LinePositionAbsolute", "ab\033[4d", {"ab"}, 2, 3},
    {"BackTabMovesOneStop", "\033[1;20H\033[3Z", {""}, 16, 0},
    {"TabToNextStop", "a\tb", {"a       b"}, 9, 0},
    {"BackspaceFromPendingWrap", repeat('a', 80) + "\bX", {repeat('a', 79) + "X"}, 80, 0},
    // A move up or down ends a pending wrap: the next character goes on
    // the last column of the cursor's row, not to the start of the row
    // below it.
    {"CursorUpFromPendingWrap",
     "\r\n" + repeat('a', 80) + "\033[AX",
     {repeat(' ', 79) + "X", repeat('a', 80), ""},
     80,
     0},
    {"CursorDownFromPendingWrap",
     repeat('a', 80) + "\033[BX",
     {repeat('a', 80), repeat(' ', 79) + "X", ""},
     80,
     1},
    {"ReverseIndexFromPendingWrapWritesTheOpenedRow",
     repeat('a', 80) + "\033MX",
     {repeat(' ', 79) + "X", repeat('a', 80), ""},
     80,
     0},
    {"InsertLineFromPendingWrapWritesTheOpenedRow",
     "top\r\n" + repeat('a', 80) + "\033[LX",
     {"top", repeat(' ', 79) + "X", repeat('a', 80)},
     80,
     1},
    {"DeleteLineFromPendingWrapWritesTheRowPulledUp",
     "\r\nbelow\033[H" + repeat('a', 80) + "\033[MX",
     {"below" + repeat(' ', 74) + "X", ""},
     80,
     0},
    {"SaveAndRestoreCursor", "\033[3;4H\0337\033[H\0338X", {"", "", "   X"}, 4, 2},
    {"RestoreWithoutSaveHomes", "\033[3;4H\0338", {""}, 0, 0},
    {"SequenceSplitAcrossFeeds", "\033[", {""}, 0, 0},
    {"ShiftLeftByOne", "abc\r\ndef\033[ @", {"bc", "ef"}, 3, 1},
    {"ShiftRightByOne", "abc\r\ndef\033[ A", {" abc", " def"}, 3, 1},
    {"InsertColumns", "abc\r\ndef\033[2G\033[}", {"a bc", "d ef"}, 1, 1},
    {"DeleteColumns", "abc\r\ndef\033[2G\033['~", {"ac", "df"}, 1, 1},
    {"HashEscapeIsSwallowed", "a\033#8b", {"ab"}, 2, 0},
    {"DelPrints", "a\x7f", {"a\x7f"}, 2, 0},
    {"TitleTextIsNotPrinted", "a\033]0;name\007b", {"ab"}, 2, 0},
    {"TitleEndsOnlyWithBell", "a\033]0;x\033\\b\007c", {"ac"}, 2, 0},
    {"LineFeedEndsTitleUnexecuted", "a\033]0;x\nb", {"ab", ""}, 2, 0},
};

INSTANTIATE_TEST_SUITE_P(Parser, ScreenCases, ::testing::ValuesIn(screen_cases),
                         [](const ::testing::TestParamInfo<ScreenCase> &info) {
                           // The name becomes part of the test's name, so it has to be unique in
                           // the table and made of letters, digits and underscores.
                           return std::string(info.param.name);
                         });

// The breaks fall after the introducer and after a separator, so the state, the finished argument
// 5 and the argument count all have to outlive a feed. The X then lands in column 2 of row 4.
TEST(Parser, SequenceSplitAcrossFeedsContinues) {
  Term t;
  t.feed("\033[");
  t.feed("5;");
  t.feed("3HX");
  EXPECT_EQ(t.row(4), "  X");
}

// Arguments from the 21st on are read but not stored, and the final byte still ends the sequence,
// as state 0 shows. The arguments stay readable after the sequence is done.
TEST(Parser, TwentyFiveParametersKeepTwenty) {
  Term t;
  std::string seq = "\033[";
  for (int i = 1; i <= 25; i++) seq += std::to_string(i) + (i < 25 ? ";" : "k");
  t.feed(seq);
  EXPECT_EQ(t.vt()->arg_count, 20);
  EXPECT_EQ(t.vt()->args[0], 1);
  EXPECT_EQ(t.vt()->args[19], 20);
  EXPECT_EQ(t.vt()->state, 0);
}

TEST(Parser, HugeParameterDoesNotOverflow) {
  Term t;
  t.feed("\033[99999999999999999999999999C\033[99999999999999999999L\033[9999999999999S");
  // The first sequence moves right by far more than the width, and the cursor stops at the last
  // column.
  EXPECT_EQ(t.vt()->cursor_x, 79);
  // This is the argument of the last sequence: a value that had wrapped round could be zero or
  // negative here.
  EXPECT_GT(t.vt()->args[0], 0);
}

TEST(Parser, ManyHugeErasesBeforeAnUpdate) {
  Term t;
  std::string seq;
  // The requested counts add up to about 30 thousand million, beyond a 32-bit int, though each
  // erase can touch no more than the width of the row. The line's change count has to stay
  // positive through all 300, with no update in between to clear it.
  for (int i = 0; i < 300; i++) seq += "\033[99999999X";
  t.feed("abc\r" + seq);
  EXPECT_EQ(t.row(0), "");
  EXPECT_GT(t.line(0)->modcount, 0);
}

TEST(Parser, HighBytesPrintAsThemselves) {
  Term t;
  t.feed("\xa0\xe9\xff");
  // The character is the low byte of a cell. Bytes 0x80 to 0x9F are not in this test, since those
  // act like the control 128 below them, as 0x8D does for carriage return.
  EXPECT_EQ(t.cell(0, 0) & 0xFF, 0xA0u);
  EXPECT_EQ(t.cell(1, 0) & 0xFF, 0xE9u);
  EXPECT_EQ(t.cell(2, 0) & 0xFF, 0xFFu);
}

struct Rendition {
  const char *input;
  // The low byte is the character, bits 16 to 20 the background and bits 21 to 25 the foreground,
  // with the flags above. The default 0x0211 in the upper half is foreground 16 on background 17;
  // with 31 the foreground is 1, which gives 0x0031. Bold adds 0x40000000 and underline
  // 0x20000000.
  VtCell cell;
};

// Each input, fed to a new terminal, gives its cell at the home position.
template <size_t N>
void expect_first_cells(const Rendition (&cases)[N]) {
  for (const Rendition &c : cases) {
    // A new terminal for each case keeps a rendition from leaking into the next one.
    Term t;
    t.feed(c.input);
    EXPECT_EQ(t.cell(0, 0), c.cell) << c.input + 1;
  }
}

TEST(Parser, GraphicRenditionGivesCells) {
  // Codes 90 to 97 and 100 to 107 select colours 8 to 15, so 97;107 puts 15 in both fields,
  // 0x01EF. Codes 39 and 49 each bring back one default and leave the other colour alone.
  // Unsupported codes such as 2, 3, 6 and 9 change nothing.
  const Rendition cases[] = {
      {"A", 0x02110041},
      {"\033[31mA", 0x00310041},
      {"\033[1;4m\033[27mA", 0x02110041},
      {"\033[1mA", 0x42110041},
      {"\033[4;5;7;8mA", 0x3E110041},
      {"\033[1;4;5;7;8m\033[22;24;25;28mA", 0x0A110041},
      {"\033[1m\033[21mA", 0x02110041},
      {"\033[2;3;6mA", 0x02110041},
      {"\033[9;38;48mA", 0x02110041},
      {"\033[32;45m\033[39mA", 0x02050041},
      {"\033[32;45m\033[49mA", 0x00510041},
      {"\033[97;107mA", 0x01EF0041},
      {"\033[90;100mA", 0x01080041},
      {"\033[31m\033[mA", 0x02110041},
      {"\033[31m\033[0mA", 0x02110041},
  };
  expect_first_cells(cases);
}

// The numbers of an extended colour (38 or 48, then 5 and an index or 2
// and three components) are the colour's, not renditions: read one by
// one they would underline, embolden, reverse or conceal the text.
TEST(Parser, ExtendedColourNumbersAreNoRenditions) {
  // Skipping ends with the colour: in 38;5;208;1 the 1 is bold again, and in 48;2;1;2;3;4 the 4
  // underlines. A colour cut short swallows what is there, so the 4 of 48;2;1;4 does nothing.
  // After 38 without a 5 or 2, just the 38 is skipped. Colons separate as semicolons do.
  const Rendition cases[] = {
      {"\033[48;5;4mA", 0x02110041},     {"\033[38;5;1mA", 0x02110041},
      {"\033[38;2;7;8;1mA", 0x02110041}, {"\033[38:5:8mA", 0x02110041},
      {"\033[38;5;208;1mA", 0x42110041}, {"\033[31;48;2;1;2;3;4mA", 0x20310041},
      {"\033[38;5mA", 0x02110041},       {"\033[48;2;1;4mA", 0x02110041},
      {"\033[38;1mA", 0x42110041},       {"\033[1;38;5;7;24;4mA", 0x62110041},
  };
  expect_first_cells(cases);
}

TEST(Parser, BlankFillDropsFlagsKeepsColours) {
  Term t;
  t.feed("abc\033[1;4;5;7;8;33;44m\033[1K");
  // Colours 3 on 4 pack to 0x0064. Of the flag bits set by 1;4;5;7;8, the mask for blanks keeps
  // 0x04000000 and drops the rest, along with the character.
  EXPECT_EQ(t.cell(0, 0), 0x04640000u);
  // The erase covers columns 0 to 3, cursor included, so column 4 still holds the blank it had
  // from the start.
  EXPECT_EQ(t.cell(4, 0), 0x02110000u);
}

TEST(Parser, DeleteFillTakesLastCellColours) {
  Term t(10, 2);
  t.feed("\033[41;1m" + repeat('x', 10) + "\033[0m\033[1G\033[3P");
  // Three cells are deleted from a row of ten, so columns 7 to 9 are new. They take the red
  // background of the row's last cell, not the rendition reset just before, and the mask removes
  // the bold bit and the x.
  for (int x = 7; x < 10; x++) EXPECT_EQ(t.cell(x, 0), (0x42010078u & 0x87FF0000u)) << x;
  // A cell that was only shifted left keeps its character and bold flag.
  EXPECT_EQ(t.cell(6, 0), 0x42010078u);
}

TEST(Parser, TabLeavesTabCell) {
  Term t;
  t.feed("\tx");
  // The tab is stored as character 9 in the cell where it began, and the cells it jumps over keep
  // character 0. Text taken from the row can thus tell a tab from spaces.
  EXPECT_EQ(t.cell(0, 0), 0x02110009u);
  EXPECT_EQ(t.cell(1, 0) & 0xFF, 0u);
  EXPECT_EQ(t.cell(8, 0) & 0xFF, static_cast<VtCell>('x'));
}

TEST(Parser, CharacterSets) {
  // Line drawing stores characters from ` to ~ as their code less 95: q, 113, becomes 18 and ~,
  // 126, becomes 31. The underscore, 95, lies just below that range and stays itself. ESC ) only
  // prepares G1, which takes effect at byte 14; byte 15 goes back to G0.
  struct {
    const char *input;
    unsigned int stored;
  } cases[] = {
      {"\033(0q", 18},      {"\033(0\033(Bq", 'q'},     {"\033)0q", 'q'},
      {"\033)0\016q", 18},  {"\033)0\016\017q", 'q'},   {"\016q", 18},  // G1 starts as line drawing
      {"\033)B\016q", 'q'}, {"\016\033(0\033(Bq", 'q'},  // ESC ( changes the current set at once
      {"\033(0~", 31},      {"\033(0_", '_'},
  };
  for (const auto &c : cases) {
    Term t;
    t.feed(c.input);
    EXPECT_EQ(t.cell(0, 0) & 0xFF, c.stored) << c.input;
  }
}

TEST(Parser, RestoreWithoutSaveGivesDefaultAttribute) {
  Term t;
  // Restoring with nothing saved replaces the colours just set with the defaults, rather than
  // leaving them.
  t.feed("\033[31;44m\0338A");
  EXPECT_EQ(t.cell(0, 0), 0x02110041u);
}

TEST(Parser, RestoreBringsBackAttributeCharsetAndModes) {
  Term t;
  t.feed(
      "\033[32m\033(0\033[4h\033[?7l\033[?1h\033[?1000h\033=\0337\033[0m\033(B\033[4l\033[?7h\033[?"
      "1l\0338q");
  // Foreground 2 and the line drawing form of q, 18, both come from the saved state, as the
  // rendition and the character set were reset after the save.
  EXPECT_EQ(t.cell(0, 0), 0x00510012u);
  uint32_t mode = t.vt()->mode;
  EXPECT_EQ(mode & (VTMODE_INSERT | VTMODE_WRAPOFF | VTMODE_APP_CURSOR),
            VTMODE_INSERT | VTMODE_WRAPOFF | VTMODE_APP_CURSOR);
  // Nothing in the stream switches these two off, yet they are off afterwards: the restore clears
  // them instead of keeping or bringing back their state.
  EXPECT_EQ(mode & (VTMODE_SEND_MOUSE | VTMODE_APP_KEYPAD), 0u);
}

TEST(Parser, ModesSetAndReset) {
  // The question mark selects another set of modes: 4 is insert mode only without it, and 1 is the
  // cursor key mode only with it. Wrapping is stored inverted, so ?7l sets the bit. One sequence
  // may carry several modes, as ?1;1000h does.
  struct {
    const char *input;
    uint32_t bit;
    bool set;
  } cases[] = {
      {"\033[?1h", VTMODE_APP_CURSOR, true},
      {"\033[?1h\033[?1l", VTMODE_APP_CURSOR, false},
      {"\033[?7l", VTMODE_WRAPOFF, true},
      {"\033[?7l\033[?7h", VTMODE_WRAPOFF, false},
      {"\033[?1000h", VTMODE_SEND_MOUSE, true},
      {"\033=", VTMODE_APP_KEYPAD, true},
      {"\033=\033>", VTMODE_APP_KEYPAD, false},
      {"\033[4h", VTMODE_INSERT, true},
      {"\033[?4h", VTMODE_INSERT, false},
      {"\033[1h", VTMODE_APP_CURSOR, false},
      {"\033[?1;1000h", VTMODE_SEND_MOUSE, true},
      {"\033[?47h", VTMODE_ALTSCREEN, true},
      {"\033[?47h\033[?47l", VTMODE_ALTSCREEN, false},
  };
  for (const auto &c : cases) {
    Term t;
    t.feed(c.input);
    EXPECT_EQ((t.vt()->mode & c.bit) != 0, c.set) << c.input + 1;
  }
}

TEST(Parser, SoftResetKeepsScreenAndRegion) {
  Term t;
  t.feed("text\033[3;8r\033[31m\033[4h\033(0\033c");
  EXPECT_EQ(t.row(0), "text");
  EXPECT_EQ(t.vt()->attr, 0x02110000u);
  EXPECT_EQ(t.vt()->mode, 0u);
  EXPECT_EQ(t.vt()->charset, nullptr);
  // The region 3;8 is stored from 0, with both ends included. This reset leaves it and the text in
  // place, while rendition, modes and character set go back to their defaults.
  EXPECT_EQ(t.vt()->scroll_top, 2);
  EXPECT_EQ(t.vt()->scroll_bottom, 7);
}

struct TitleCall {
  int kind;
  std::string text;
};

void record_title(void *data, int kind, const char *text) {
  // The text is copied into a string, so the checks don't depend on how long the parser keeps its
  // buffer.
  static_cast<std::vector<TitleCall> *>(data)->push_back({kind, text});
}

TEST(Parser, TitleSequences) {
  // Just the kinds 0, 1 and 2 with a semicolon after the number lead to a call. Further semicolons
  // and an escape belong to the text, and a text of 120 characters is cut to 96.
  struct {
    std::string input;
    int calls;
    int kind;
    std::string text;
  } cases[] = {
      {"\033]0;title\007", 1, 0, "title"},
      {"\033]1;icon\007", 1, 1, "icon"},
      {"\033]2;win;dow\007", 1, 2, "win;dow"},
      {"\033]3;x\007", 0, 0, ""},
      {"\033]title\007", 0, 0, ""},
      {"\033]0;" + repeat('t', 120) + "\007", 1, 0, repeat('t', 96)},
      {"\033]0;a\033b\007", 1, 0, "a\033b"},
  };
  for (const auto &c : cases) {
    std::vector<TitleCall> calls;
    Term t(80, 24, &calls);
    t.vt()->change_title = record_title;
    t.feed(c.input);
    // Stops the test on a wrong number of calls, because the checks below read the first element.
    ASSERT_EQ(static_cast<int>(calls.size()), c.calls) << c.input;
    if (c.calls) {
      EXPECT_EQ(calls[0].kind, c.kind);
      EXPECT_EQ(calls[0].text, c.text);
    }
  }
}

void count_bell(void *data) { ++*static_cast<int *>(data); }

TEST(Parser, BellRingsAlsoInsideSequenceAndAsHighByte) {
  int rings = 0;
  Term t(80, 24, &rings);
  t.vt()->ring_bell = count_bell;
  // The three rings are a plain bell, one in the middle of a cursor position and byte 0x87, which
  // is 7 with the high bit set. The interrupted sequence still ends up as 3;4, so its first
  // argument is not lost.
  t.feed("\007\033[3\007;4H\x87");
  EXPECT_EQ(rings, 3);
  EXPECT_EQ(t.vt()->cursor_y, 2);
  EXPECT_EQ(t.vt()->cursor_x, 3);
}

TEST(Parser, DispatchTableRoles) {
  // Roles add up in one mask, because a byte's meaning depends on the parser's state. The digit 7
  // has the digits' 0x21 and also 0x10, since ESC 7 is a command of its own; c, D, E, M, = and >
  // share that bit.
  struct {
    int code;
    uint32_t modes;
  } rows[] = {
      {7, 0x02},   {8, 0x02},   {9, 0x02},   {10, 0x02},  {13, 0x02},  {14, 0x02},  {15, 0x02},
      {27, 0x00},  {0, 0x00},   {12, 0x00},  {32, 0x01},  {35, 0x41},  {40, 0x41},  {43, 0x41},
      {48, 0x21},  {54, 0x21},  {55, 0x31},  {56, 0x31},  {57, 0x21},  {61, 0x11},  {62, 0x11},
      {64, 0x05},  {65, 0x0D},  {68, 0x1D},  {69, 0x11},  {77, 0x15},  {94, 0x05},  {99, 0x15},
      {112, 0x05}, {114, 0x05}, {125, 0x05}, {126, 0x05}, {127, 0x01}, {113, 0x01}, {91, 0x01},
  };
  for (const auto &r : rows) EXPECT_EQ(VTJUMPS[r.code].modes, r.modes) << r.code;
  for (int c = 0; c < 128; c++) {
    // Every byte from 32 up is printable on the ground state, none below.
    EXPECT_EQ((VTJUMPS[c].modes & VT_PRINTABLE) != 0, c >= 32) << c;
    // A byte with one of these roles needs a handler in its table entry, so a role added without
    // one fails here.
    if (VTJUMPS[c].modes &
        (VT_CONTROL | VT_PARAMETER | VT_ESCAPE_O | VT_SINGLE | VT_INTERMEDIATE)) {
      EXPECT_NE(VTJUMPS[c].process, nullptr) << c;
    }
  }
}

// Everything a stream leaves behind that the child or the user can see: the
// screen's cells with their attributes, the scrollback, the cursor, the
// modes and rendition, the parser's state, the titles set, the bells rung
// and the replies sent.
struct Outcome {
  // Whole cells are kept rather than row text, so a difference in colour or flags alone is enough
  // to make two outcomes unequal.
  std::vector<std::vector<VtCell>> cells;
  std::vector<std::string> scrollback;
  int cursor_x, cursor_y, state, scroll_top, scroll_bottom, bells;
  uint32_t attr, mode;
  int charset;  // 0 none, 1 line drawing
  std::vector<std::string> titles;
  std::string replies;

  // Compares field by field: a field added to the struct has to be added here too, or a difference
  // in it goes unnoticed.
  bool operator==(const Outcome &o) const {
    return cells == o.cells && scrollback == o.scrollback && cursor_x == o.cursor_x &&
           cursor_y == o.cursor_y && state == o.state && scroll_top == o.scroll_top &&
           scroll_bottom == o.scroll_bottom && bells == o.bells && attr == o.attr &&
           mode == o.mode && charset == o.charset && titles == o.titles && replies == o.replies;
  }
};

struct Observer {
  std::vector<std::string> titles;
  int bells = 0;
};

void observe_title(void *data, int kind, const char *text) {
  static_cast<Observer *>(data)->titles.push_back(std::to_string(kind) + ":" + text);
}

void observe_bell(void *data) { static_cast<Observer *>(data)->bells++; }

// Feeds the stream in the pieces that end at the given offsets.
Outcome feed_in_pieces(const std::string &stream, const std::vector<size_t> &cuts) {
  Observer seen;
  // A small screen lets short streams reach the edges: 25 characters wrap at column 20, and nine
  // lines push some off the top of six rows.
  Term t(20, 6, &seen);
  t.vt()->change_title = observe_title;
  t.vt()->ring_bell = observe_bell;
  t.capture_replies();
  size_t from = 0;
  // Offsets have to ascend and stay within the stream, since the length of a piece is an unsigned
  // difference. An offset of 0, or one equal to the size, makes an empty piece.
  for (size_t cut : cuts) {
    t.feed(stream.substr(from, cut - from));
    from = cut;
  }
  t.feed(stream.substr(from));
  Outcome o;
  VtTerminalState *vt = t.vt();
  for (int r = 0; r < vt->height; r++) {
    VtScreenLine *l = t.line(r);
    // The cells are copied, as the terminal is gone once this function returns.
    o.cells.emplace_back(l->cells, l->cells + l->width);
  }
  // Scrollback lines are read from -1 downwards until there are none; the limit of 50 ends the
  // loop in any case.
  for (int n = -1;; n--) {
    std::string s = t.scrollback(n);
    if (s == "<none>" || n < -50) break;
    o.scrollback.push_back(s);
  }
  o.cursor_x = vt->cursor_x;
  o.cursor_y = vt->cursor_y;
  o.state = vt->state;
  o.scroll_top = vt->scroll_top;
  o.scroll_bottom = vt->scroll_bottom;
  o.attr = vt->attr;
  o.mode = vt->mode;
  // Only whether a character set is active is compared, not which table the pointer names.
  o.charset = vt->charset == nullptr ? 0 : 1;
  o.bells = seen.bells;
  o.titles = seen.titles;
  o.replies = t.replies();
  return o;
}

// A stream's outcome does not depend on where the reads of it break: fed
// whole, byte by byte, cut once at every offset and cut at random, each
// stream of the table leaves the same terminal behind.
TEST(Parser, OutcomeDoesNotDependOnWhereTheReadsBreak) {
  const std::string streams[] = {
      "\033[1;31;44mred\033[0m plain\033[7;4mrev\033[m",
      "\033[3;5Hat\033[2A\033[10Cup\033[K\033[1;1H\033[2J after",
      "\033[?7l" + repeat('a', 25) + "\033[?7h" + repeat('b', 25) + "\r\n",
      "\033[4hins\033[1Gx\033[4l\033[3@\033[2P\033[2X\033[L\033[M",
      "\033]0;a window title\007\033]1;icon\007\033]2;" + repeat('t', 110) + "\007after",
      "\033]0;dropped\nline\033]3;x\007\033]no semicolon\007",
      "\033(0lqqk\r\nx  x\r\nmqqj\033(B\033)0\016abc\017def",
      "\0337\033[4;4Hsaved\0338back\033D\033M\033E\033c\033[5n\033[6n\033[c",
      "caf\xe9 \xa0\xff \xc3\xa9t\xc3\xa9 \xe2\x82\xac \x8d\x87\x9b[1m",
      "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\nsix\r\nseven\r\neight\r\nnine\r\n",
      "\033[2;4r\033[4;1Hx\ny\nz\nw\033[r\033[S\033[T\033[^",
      "\033[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;21;22;23;24;25m\033["
      "99999999999999C\033[;5H\033[1:2m",
      "\033[3\0074H\033[5\033[6n\033x\033\r\033O\033OA\033[?1h\033[?1000h\033=\033>",
      "a\tb\tc\bd\033[2Z\033[ A\033[ @\033[2G\033[}\033['~\033#8end",
      "\033[?47hthe other screen\033[?47l\033[?6h\033[2;5r\033[Htop\033[?6l",
      repeat('w', 45) + "\b\b\033[1K\033[0J\033[1J\033[3d\033[5G" + "\033",
  };
  // The fixed seed gives the same cuts in every run, so a failure can be repeated.
  std::mt19937 rng(11);
  for (const std::string &stream : streams) {
    SCOPED_TRACE(::testing::PrintToString(stream));
    Outcome whole = feed_in_pieces(stream, {});
    std::vector<size_t> every;
    // Cuts after every byte but the last, whose piece is fed by the final call in feed_in_pieces.
    for (size_t i = 1; i < stream.size(); i++) every.push_back(i);
    EXPECT_TRUE(feed_in_pieces(stream, every) == whole) << "byte by byte";
    // Both ends are included, so an empty feed before or after the stream has to change nothing.
    // The first mismatch ends the test, which keeps a broken parser from reporting every offset.
    for (size_t i = 0; i <= stream.size(); i++)
      ASSERT_TRUE(feed_in_pieces(stream, {i}) == whole) << "cut at " << i;
    for (int round = 0; round < 5; round++) {
      std::vector<size_t> cuts;
      // About one offset in four is chosen, and the loop's order keeps them ascending, as
      // feed_in_pieces needs.
      for (size_t i = 1; i < stream.size(); i++)
        if (rng() % 4 == 0) cuts.push_back(i);
      EXPECT_TRUE(feed_in_pieces(stream, cuts) == whole) << "random round " << round;
    }
  }
}

}  // namespace
