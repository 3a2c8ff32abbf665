// The BBS record file bbs.dat: the 174-byte record, the one buffer records are read
// into, the reader of record n, and the table of software names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "features/search/record_codes.h"

namespace search {

constexpr std::size_t record_size = 174;
constexpr const char* record_file = "bbs.dat";
// Where the program reads the record file: in the data folder (a door's node folder
// holds none).
[[nodiscard]] std::string record_file_path();

// One record exactly as stored; text fields are code page 437 ended by a 0 byte inside
// the field (read them with console::field_text, which stops at the field's end).
struct BbsRecord {
  char name[60];
  std::uint8_t area_code;  // 0 = 330, 1 = 216, 2 = 440
  char phone[20];
  std::int8_t software;  // index into software_names; -1 (stored 255) is never listed
  std::uint8_t adult;
  std::uint8_t pay;  // 0 free, 1 pay, 2 donation
  std::uint8_t inet_email;
  std::uint8_t full_inet;
  std::uint8_t rip;
  std::int8_t max_baud;  // 1 = 2400 ... 6 = ISDN, ascending in speed
  std::uint8_t doom_games;
  std::uint8_t reserved[5];
  char comment[80];
};

static_assert(sizeof(BbsRecord) == record_size);
static_assert(offsetof(BbsRecord, name) == 0);
static_assert(offsetof(BbsRecord, area_code) == 60);
static_assert(offsetof(BbsRecord, phone) == 61);
static_assert(offsetof(BbsRecord, software) == 81);
static_assert(offsetof(BbsRecord, adult) == 82);
static_assert(offsetof(BbsRecord, pay) == 83);
static_assert(offsetof(BbsRecord, inet_email) == 84);
static_assert(offsetof(BbsRecord, full_inet) == 85);
static_assert(offsetof(BbsRecord, rip) == 86);
static_assert(offsetof(BbsRecord, max_baud) == 87);
static_assert(offsetof(BbsRecord, doom_games) == 88);
static_assert(offsetof(BbsRecord, reserved) == 89);
static_assert(offsetof(BbsRecord, comment) == 94);

// The one record of the program: whatever read_bbs_record read last.
extern BbsRecord record_buffer;
void reset_record_buffer();

// Reads record n of bbs.dat into record_buffer, opening and closing the file each time.
// 0: read whole. 1: no such record; a trailing part-record has then been copied over the
// start of the buffer, otherwise (also for a missing file) the buffer is unchanged.
int read_bbs_record(int n);

// Reads the record file at path from record 0 to its end, opening it once, and calls
// each with n while record_buffer holds record n. A trailing part-record is then copied
// over the start of the buffer, and a missing file leaves it alone, as read_bbs_record
// does.
void read_records(const std::string& path, const std::function<void(int n)>& each);

// Every whole record of the record file at path, in file order, read as read_records
// reads them; none for a missing file. The second form fills records in place of what
// they held, keeping their room: a program that reads the file again and again
// allocates it once.
[[nodiscard]] std::vector<BbsRecord> read_record_file(const std::string& path);
void read_record_file(const std::string& path, std::vector<BbsRecord>& records);

constexpr int software_count = static_cast<int>(std::size(software_texts));
constexpr std::size_t software_name_size = 20;
extern char software_names[software_count][software_name_size];

// Start-up puts the names in place before the first screen is drawn.
void fill_software_names();
// Empties the table again, as it is before start-up.
void reset_software_names();

// The name for a software code; "Unknown" for a code the table does not hold.
[[nodiscard]] std::string_view software_name(std::int8_t software);

}  // namespace search
