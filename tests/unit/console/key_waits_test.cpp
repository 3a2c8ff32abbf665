// How often a loop that asks "is a key there?" reaches the backend: a loop at rest waits
// until the key, one that draws or reads the clock between its questions keeps its pace.
#include <gtest/gtest.h>

#include <functional>

#include "console/console.h"
#include "support/headless.h"

namespace {

class KeyWaits : public testing_support::HeadlessTest {};

TEST_F(KeyWaits, ALoopAtRestWaitsForTheKeyAndOneThatDrawsOrReadsTheClockKeepsItsPace) {
  struct Case {
    const char* what;
    std::function<void(int)> between_questions;
    int most_waits;  // questions that reach the backend while the key is 500 ms away
    int least_waits;
  };
  const Case cases[] = {
      {"nothing between the questions", [](int) {}, 2, 2},
      {"a glyph drawn between them",
       [](int turn) {
         console::move_cursor(1, 1);
         console::put_char(turn % 2 == 0 ? '/' : '\\');
       },
       52, 50},
      {"the clock read between them", [](int) { static_cast<void>(console::time_seconds()); }, 52,
       50},
  };
  for (const Case& c : cases) {
    const int waits_before = keys.key_waits();
    const std::uint64_t start = keys.now_ms();
    keys.press_after(500, 0x1C0D);
    for (int turn = 0; !console::bios_key_ready(); ++turn) c.between_questions(turn);
    EXPECT_EQ(console::bios_read_key(), 0x1C0D) << c.what;
    EXPECT_EQ(keys.now_ms() - start, 500u) << c.what;
    const int waits = keys.key_waits() - waits_before;
    EXPECT_LE(waits, c.most_waits) << c.what;
    EXPECT_GE(waits, c.least_waits) << c.what;
  }
}

}  // namespace
