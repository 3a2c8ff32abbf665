// The key reader, the animated key prompt and the beep.
#include "services/keyboard.h"

#include <gtest/gtest.h>

#include <utility>

#include "console/input/keys.h"
#include "services/run_flags.h"
#include "support/headless.h"

namespace {

namespace keys = console::keys;
using testing_support::cell_text;
using testing_support::fg_at;

// The flags are reset for each test, since the beep test switches the sound off. In the tests,
// keys before "::" is the namespace, as that lookup passes over objects, while keys before a dot
// is the scripted backend inherited by the fixture.
class Keyboard : public testing_support::HeadlessTest {
 protected:
  Keyboard() { services::reset_run_flags(); }
};

TEST_F(Keyboard, ReadKeyGivesCharactersOrTwoHundredFiftySixPlusScanCode) {
  struct Case {
    std::uint16_t word;
    services::KeyCode code;
  };
  // The low byte of a word is the character and the high byte the scan code. 0x1E61 gives 0x61, an
  // 'a'; a low byte of 0 gives 256 plus the high byte, so 0xFF00 is 256 + 255 = 511.
  const Case cases[] = {
      {keys::enter, 13},  {keys::escape, 27}, {keys::space, 32},      {keys::f2, 316},
      {keys::home, 327},  {keys::up, 328},    {keys::page_up, 329},   {keys::left, 331},
      {keys::right, 333}, {keys::down, 336},  {keys::page_down, 337}, {0x0000, 256},
      {keys::ctrl_c, 3},  {0x1E61, 'a'},      {0xFF00, 511},
  };
  // With the break check off, Ctrl-C comes through as the plain code 3 and does not act as a
  // break.
  console::set_break_check(false);
  for (const Case& c : cases) keys.press(c.word);
  for (const Case& c : cases) EXPECT_EQ(services::read_key(), c.code) << std::hex << c.word;
}

// The codes the screens compare against are the ones the key reader gives for the keys.
TEST(KeyCodes, TheNamedCodesAreTheFixedOnes) {
  const std::pair<services::KeyCode, int> named[] = {
      {services::key_enter, 13},    {services::key_escape, 27},     {services::key_space, 32},
      {services::key_f2, 316},      {services::key_home, 327},      {services::key_up, 328},
      {services::key_page_up, 329}, {services::key_left, 331},      {services::key_right, 333},
      {services::key_down, 336},    {services::key_page_down, 337},
  };
  for (const auto& [code, fixed] : named) EXPECT_EQ(code, fixed);
}

TEST_F(Keyboard, ReadKeyLeavesLightBlueOnBlackAndANormalCursor) {
  // Colours other than the expected ones are set first, so 9 on 0 afterwards can only come from
  // the key reader.
  console::set_text_colour(4);
  console::set_back_colour(3);
  keys.press(keys::enter);
  services::read_key();
  console::print_text("x");
  EXPECT_EQ(fg_at(1, 1), 9);
  EXPECT_EQ(testing_support::bg_at(1, 1), 0);
  EXPECT_EQ(console::screen().cursor_shape, console::CursorShape::normal);
}

TEST_F(Keyboard, ReadKeyWaitsWithoutSpinning) {
  // The time is the backend's own clock, so the test does not really wait five seconds.
  keys.press_after(5000, keys::enter);
  const int presents_before = keys.presents();
  EXPECT_EQ(services::read_key(), 13);
  EXPECT_EQ(keys.now_ms(), 5000u);
  // Each poll after the first waits on the backend, so five seconds cost a few
  // hundred polls, not millions.
  EXPECT_LT(keys.presents() - presents_before, 600);
}

TEST_F(Keyboard, PromptStandsAtColumnThirtyOfTheCursorRowAndEndsWhite) {
  // Column 7 is there to be ignored: the prompt takes only the row from the cursor.
  console::move_cursor(7, 12);
  keys.press(keys::enter);
  EXPECT_EQ(services::wait_key_prompt(), 13);
  // The 19 cells are columns 30 to 48: a bar place, 3 dots, 11 letters and spaces at 34 to 44, 3
  // dots and a bar place. Both bar places are blank once the prompt has closed.
  EXPECT_EQ(cell_text(30, 12, 19), " \xfa\xfa\xfaPress a key\xfa\xfa\xfa ");
  EXPECT_EQ(fg_at(34, 12), 10);
  EXPECT_EQ(fg_at(44, 12), 10);
  EXPECT_EQ(fg_at(31, 12), 15);  // the closing frames are drawn in white
  EXPECT_EQ(fg_at(47, 12), 15);
  EXPECT_EQ(console::screen().foreground, 15);
  EXPECT_EQ(console::screen().cursor_shape, console::CursorShape::normal);
}

// Records the end bars each time the program waits, keeping only changes.
struct BarRecorder : console::HeadlessBackend {
  // Must be set to the prompt's row before the wait, because present reads columns 30 and 48 of
  // that row.
  int row = 0;
  std::string left, right;
  void present(const console::Screen& s) override {
    if (left.empty() || left.back() != static_cast<char>(s.at(30, row).glyph))
      left += static_cast<char>(s.at(30, row).glyph);
    if (right.empty() || right.back() != static_cast<char>(s.at(48, row).glyph))
      right += static_cast<char>(s.at(48, row).glyph);
    HeadlessBackend::present(s);
  }
};

TEST_F(Keyboard, PromptTurnsItsBarsWhileWaitingThenClosesInSixHundredMilliseconds) {
  BarRecorder recorder;
  console::install_backend(&recorder);
  console::move_cursor(1, 5);
  recorder.row = 5;
  recorder.press_after(25, keys::escape);
  services::wait_key_prompt();
  // Frames at 0, 10 and 20 ms; the key, due at 25, is seen at 30.
  EXPECT_EQ(recorder.left, "\xb3/\xc4 ");
  // The right bar mirrors the left, with a backslash where the other has a slash.
  EXPECT_EQ(recorder.right, "\xb3\\\xc4 ");
  // The key is noticed at 30 ms and the closing takes 600, so the clock stands at 630.
  EXPECT_EQ(recorder.now_ms(), 30u + 600u);
  EXPECT_EQ(fg_at(30, 5), 15);
}

TEST_F(Keyboard, AKeyAlreadyWaitingSkipsTheIdleAnimation) {
  keys.press(keys::space);
  const auto start = keys.now_ms();
  EXPECT_EQ(services::wait_key_prompt(), ' ');
  // Only the closing 600 ms pass, with no idle frame before them.
  EXPECT_EQ(keys.now_ms() - start, 600u);
}

TEST_F(Keyboard, BeepSoundsForAQuarterSecondUnlessQuiet) {
  services::beep();
  EXPECT_EQ(keys.bells(), 1);
  EXPECT_EQ(keys.now_ms(), 250u);
  // With the sound off the second call neither rings nor waits, so the count stays at 1 and the
  // clock at 250.
  services::sound_on = 0;
  services::beep();
  EXPECT_EQ(keys.bells(), 1);
  EXPECT_EQ(keys.now_ms(), 250u);
}

}  // namespace
