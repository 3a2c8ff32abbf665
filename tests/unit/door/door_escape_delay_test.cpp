// The door's key timing: a caller's Escape waits longer for the rest of its sequence,
// since the network may split one key over reads.
#include <gtest/gtest.h>

#include "console/input/key_decoder.h"
#include "console/input/keys.h"
#include "door/door_backend.h"

namespace {

using console::KeyDecoder;

// A door's ESC waits 300 ms unless ESCDELAY says otherwise, and a sequence that the
// network splits within that time is still one key.
TEST(KeyDecoderTiming, ADoorWaitsLongerForTheRestOfASequence) {
  EXPECT_EQ(console::escape_delay_from(nullptr, door::door_escape_delay_ms), 300);
  EXPECT_EQ(console::escape_delay_from("abc", door::door_escape_delay_ms), 300);
  EXPECT_EQ(console::escape_delay_from("40", door::door_escape_delay_ms), 40);
  KeyDecoder decoder(door::door_escape_delay_ms);
  decoder.feed("\x1B", 0);
  decoder.expire(250);
  EXPECT_FALSE(decoder.has_key());
  decoder.feed("[A", 250);
  ASSERT_TRUE(decoder.has_key());
  EXPECT_EQ(decoder.take_key(), console::keys::up);
  EXPECT_FALSE(decoder.has_key());
}

}  // namespace
