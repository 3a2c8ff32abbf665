// The tool's private folder for the program's search code.
#include "kestriad-bbs/program_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "common/files.h"
#include "features/search/match.h"
#include "features/search/search_options.h"
#include "services/header_notice.h"

namespace kestriad_bbs {

// Runs the program's search code over records handed in as bytes: the constructor makes a
// temporary folder, enters it and writes the bytes there under the reader's file name, and the
// destructor goes back and deletes it. ready_ is set only after the last step, so an early return
// leaves it false with the reason in why_. The free functions work through the current folder and
// the shared record_buffer and search_options, so they need a ready object that is still alive.
ProgramFolder::ProgramFolder(std::string_view record_bytes) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/kestriad-bbs-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    why_ = std::string("cannot make a folder to work in: ") + std::strerror(errno);
    return;
  }
  path_ = pattern;
  previous_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (previous_ < 0 || ::chdir(path_.c_str()) != 0) {
    why_ = std::string("cannot work in ") + path_ + ": " + std::strerror(errno);
    return;
  }
  if (const console::Status copied = tools::write_new_file(search::record_file, record_bytes);
      !copied) {
    why_ = "cannot copy the records to " + path_ + ": " + copied.why();
    return;
  }
  // What start-up puts in place before the first screen.
  services::fill_header_notice();
  search::fill_software_names();
  ready_ = true;
}

ProgramFolder::~ProgramFolder() {
  if (previous_ >= 0) {
    if (::fchdir(previous_) != 0) std::abort();  // relative output paths would go astray
    ::close(previous_);
  }
  // The folder is the tool's own: everything in it was written by this run.
  std::error_code ignored;
  // Must follow the return to the old folder, because path_ is relative when TMPDIR is; it is
  // empty when mkdtemp failed.
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::optional<std::string> ProgramFolder::read(const char* name) const {
  console::Expected<std::string> bytes = tools::read_regular_file(name);
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

std::vector<search::BbsRecord> read_all_records() {
  std::vector<search::BbsRecord> records;
  for (int n = 0; search::read_bbs_record(n) == 0; ++n) records.push_back(search::record_buffer);
  return records;
}

std::vector<bool> listed_records() {
  std::vector<bool> listed;
  const search::SearchOptions asked = search::search_options;
  search::search_options = search::any_board;
  search::scan_matches([&](int n) {
    // Relies on n rising, since a smaller n would cut off later entries; skipped records become
    // false, so matches 0 and 3 give true, false, false, true.
    listed.resize(static_cast<std::size_t>(n) + 1);
    listed[static_cast<std::size_t>(n)] = true;
  });
  search::search_options = asked;
  // Records after the last match never reach the callback, so each one still readable adds a false
  // here.
  for (int n = static_cast<int>(listed.size()); search::read_bbs_record(n) == 0; ++n) {
    listed.push_back(false);
  }
  return listed;
}

}  // namespace kestriad_bbs
