// The program's reader on the user's file.
#include "kestriad-bbs/program_records.h"

#include "common/files.h"
#include "common/leaving.h"
#include "features/search/match.h"
#include "features/search/search_options.h"
#include "services/header_notice.h"

namespace kestriad_bbs {

// Checks the path first, so a refusal returns before any table is filled, then fills the tables
// and hands the file to the search reader. The edition is built on that same read: its records are
// moved in, not copied, and each is put to the match rule in file order, so listed[i] answers for
// records[i].
console::Expected<std::vector<search::BbsRecord>> read_program_records(const std::string& path) {
  if (console::Status readable = tools::check_regular_file(path); !readable) {
    return console::Failure{readable.why()};
  }
  // What start-up puts in place before the first screen.
  services::fill_header_notice();
  search::fill_software_names();
  return search::read_record_file(path);
}

console::Expected<Edition> read_edition(const std::string& path) {
  console::Expected<std::vector<search::BbsRecord>> records = read_program_records(path);
  if (!records) return console::Failure{records.why()};
  Edition edition;
  edition.records = std::move(*records);
  edition.listed.reserve(edition.records.size());
  // One object serves the whole loop, since the rule compares a record with its predecessor.
  search::PreviousName previous;
  for (const search::BbsRecord& record : edition.records) {
    tools::heed_leaving_signal();
    edition.listed.push_back(search::match_rule(search::any_board, record, previous));
  }
  return edition;
}

}  // namespace kestriad_bbs
