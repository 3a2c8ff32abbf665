// The number a published page dials: made of the phone's digits, in the record's area
// code unless the phone carries one.
#include "kestriad-bbs/board_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct DialCase {
  std::uint8_t area_code;  // 0 = 330, 1 = 216, 2 = 440
  const char* phone;
  std::optional<std::string> dialled;
};

TEST(DialNumber, IsMadeOfTheDigits) {
  const DialCase cases[] = {
      {0, "555-0101", "+1-330-555-0101"},
      {2, "5550101", "+1-440-555-0101"},
      {1, "555 0101", "+1-216-555-0101"},
      {1, "555.0101", "+1-216-555-0101"},
      // A number with an area code of its own keeps it, whatever the record's.
      {0, "(216) 555-0101", "+1-216-555-0101"},
      {0, "216-555-0101", "+1-216-555-0101"},
      {2, "1-216-555-0101", "+1-216-555-0101"},
      {2, "+1 216 555 0101", "+1-216-555-0101"},
      {1, "330/555-0101", "+1-330-555-0101"},
      // Digits that make no number, or none at all: no link rather than a wrong one.
      {0, "", std::nullopt},
      {0, "none", std::nullopt},
      {0, "555-BBS1", std::nullopt},
      {0, "555-0101 x12", std::nullopt},
      {0, "2-216-555-0101", std::nullopt},
      {0, "555-010", std::nullopt},
      // Seven digits need an area code the program knows.
      {3, "555-0101", std::nullopt},
      {255, "555-0101", std::nullopt},
      {3, "(440) 555-0101", "+1-440-555-0101"},
  };
  for (const DialCase& c : cases) {
    SCOPED_TRACE(std::string(c.phone) + " in area code " + std::to_string(c.area_code));
    EXPECT_EQ(kestriad_bbs::dial_number(c.area_code, c.phone), c.dialled);
  }
}

}  // namespace
