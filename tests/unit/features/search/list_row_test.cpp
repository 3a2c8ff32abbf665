// The list row shared by the browser and the report.
#include "features/search/list_row.h"

#include <gtest/gtest.h>

#include "features/search/bbs_record.h"
#include "support/records.h"

namespace {

using search::RowEnd;
using search_fixtures::Fields;

// The row shows the software by name, so the table has to be filled before any row is built.
class ListRow : public ::testing::Test {
 protected:
  ListRow() { search::fill_software_names(); }
  // Fields a case leaves out take the defaults of Fields: the Ghost row gets its 555-0100 and 216
  // that way.
  std::string row_of(const Fields& f, int number, RowEnd end) {
    return search::list_row(search_fixtures::make_record(f), number, end);
  }
};

TEST_F(ListRow, PiecesInOrder) {
  struct Case {
    Fields record;
    int number;
    std::string row;
  };
  const std::string long_name = "The Very Long Name Of A Board Indeed";
  // Codes outside their tables are the edge cases. Area code 9, pay 5 and speed 9 print nothing,
  // while software 40 and -1 print Unknown. The speed brings its own leading space, so the Ghost
  // row with speed 0 ends right at the N. A name wider than its column is not cut but pushes the
  // rest to the right, and adult 2 still shows an A.
  const Case cases[] = {
      {{.name = "Alpha BBS",
        .area_code = 0,
        .phone = "555-0101",
        .software = 0,
        .pay = 0,
        .max_baud = 1},
       1,
       "  1. Alpha BBS               555-0101 330 Renegade           [-----] N 2400"},
      {search_fixtures::night_owl, 19,
       " 19. Night Owl               555-0199 216 Shockwave:Pro      [AEIRG] Y ISDN"},
      {{.name = "Lakeside",
        .area_code = 2,
        .phone = "555-01",
        .software = 22,
        .pay = 2,
        .inet_email = 1,
        .max_baud = 5},
       7,
       "  7. Lakeside                555-01   440 Spitfire           [-E---] D 33600"},
      {{.name = long_name,
        .area_code = 9,
        .phone = "555-0123 ext. 4",
        .software = 40,
        .adult = 2,
        .pay = 5,
        .max_baud = 9},
       1234,
       "1234. " + long_name + "  555-0123 ext. 4  Unknown            [A----] "},
      {{.name = "Ghost", .software = -1, .max_baud = 0},
       3,
       "  3. Ghost                   555-0100 216 Unknown            [-----] N"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(row_of(c.record, c.number, RowEnd::none), c.row);
    // On the screen the line feed comes before the carriage return; the report gets a bare line
    // feed.
    EXPECT_EQ(row_of(c.record, c.number, RowEnd::screen), c.row + "\n\r");
    EXPECT_EQ(row_of(c.record, c.number, RowEnd::report), c.row + "\n");
  }
}

TEST_F(ListRow, TextFieldsWithoutTheirZeroByteStopAtTheFieldEnd) {
  const std::string name(70, 'N');
  const std::string phone(30, '5');
  const std::string row = row_of({.name = name, .phone = phone}, 1, RowEnd::none);
  // The 70 and 30 characters fill the 60-byte name and the 20-byte phone with no room for a zero
  // byte. Reading must stop at the field's size, or the name would run on into the area code and
  // phone.
  EXPECT_EQ(row.substr(0, 5 + 60 + 2 + 20 + 1),
            "  1. " + std::string(60, 'N') + "  " + std::string(20, '5') + " ");
  // 5 + 60 + 2 + 20 + 1 = 88, so the area code starts there.
  EXPECT_EQ(row.substr(88, 4), "216 ");
}

}  // namespace
