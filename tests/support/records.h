// Fixture records for the search tests: a record described by its fields, and bbs.dat
// written from a list of them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "features/search/bbs_record.h"
#include "support/headless.h"

namespace search_fixtures {

struct Fields {
  std::string name = "Some BBS";
  std::uint8_t area_code = 1;
  std::string phone = "555-0100";
  std::int8_t software = 0;
  std::uint8_t adult = 0;
  std::uint8_t pay = 0;
  std::uint8_t inet_email = 0;
  std::uint8_t full_inet = 0;
  std::uint8_t rip = 0;
  std::int8_t max_baud = 4;
  std::uint8_t doom_games = 0;
  std::string comment = "";
};

// A board with every flag set, pay, and the fastest speed: what every piece of a row
// and a card shows when it shows something.
inline const Fields night_owl = {.name = "Night Owl",
                                 .area_code = 1,
                                 .phone = "555-0199",
                                 .software = 19,
                                 .adult = 1,
                                 .pay = 1,
                                 .inet_email = 1,
                                 .full_inet = 1,
                                 .rip = 1,
                                 .max_baud = 6,
                                 .doom_games = 1,
                                 .comment = "Late-night chat and door games."};

// Text longer than its field fills the field without a 0 byte.
inline search::BbsRecord make_record(const Fields& f) {
  search::BbsRecord r{};
  std::memcpy(r.name, f.name.data(), std::min(f.name.size(), sizeof r.name));
  r.area_code = f.area_code;
  std::memcpy(r.phone, f.phone.data(), std::min(f.phone.size(), sizeof r.phone));
  r.software = f.software;
  r.adult = f.adult;
  r.pay = f.pay;
  r.inet_email = f.inet_email;
  r.full_inet = f.full_inet;
  r.rip = f.rip;
  r.max_baud = f.max_baud;
  r.doom_games = f.doom_games;
  std::memcpy(r.comment, f.comment.data(), std::min(f.comment.size(), sizeof r.comment));
  return r;
}

inline std::string record_bytes(const search::BbsRecord& r) {
  return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

inline std::string file_bytes(const std::vector<Fields>& records) {
  std::string bytes;
  for (const Fields& f : records) bytes += record_bytes(make_record(f));
  return bytes;
}

inline void write_bbs(const std::vector<Fields>& records) {
  testing_support::write_file(search::record_file, file_bytes(records));
}

// Records named stem000, stem001, ... in name order, all alike otherwise.
inline std::vector<Fields> numbered(int count, const std::string& stem = "Board ") {
  std::vector<Fields> records;
  for (int i = 0; i < count; ++i) {
    Fields f;
    std::string number = std::to_string(i);
    f.name = stem + std::string(3 - std::min<std::size_t>(3, number.size()), '0') + number;
    records.push_back(f);
  }
  return records;
}

}  // namespace search_fixtures
