// The program's reader on the user's file, and the private folder for its search.
#include "kestriad-bbs/program_code.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "common/command_line.h"
#include "common/files.h"
#include "common/leaving.h"
#include "features/search/match.h"
#include "features/search/search_options.h"
#include "services/header_notice.h"

namespace kestriad_bbs {

console::Status use_record_file(const std::string& path) {
  if (console::Status readable = tools::check_regular_file(path); !readable) return readable;
  std::error_code error;
  // Whole, so that the program's folder, which the search makes current, cannot move it.
  const std::filesystem::path whole = std::filesystem::absolute(path, error);
  if (error) return console::Failure{error.message()};
  search::read_records_from(whole.string());
  // What start-up puts in place before the first screen.
  services::fill_header_notice();
  search::fill_software_names();
  return {};
}

ProgramFolder::ProgramFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/kestriad-bbs-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    status_ =
        console::Failure{std::string("cannot make a folder to work in: ") + std::strerror(errno)};
    return;
  }
  path_ = std::filesystem::absolute(pattern).string();
  tools::note_made_folder(path_);
  previous_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (previous_ < 0 || ::chdir(path_.c_str()) != 0) {
    status_ =
        console::Failure{"cannot work in " + tools::escaped(path_) + ": " + std::strerror(errno)};
  }
}

ProgramFolder::~ProgramFolder() {
  if (previous_ >= 0) {
    if (::fchdir(previous_) != 0) std::abort();  // relative output paths would go astray
    ::close(previous_);
  }
  // The folder is the tool's own: everything in it was written by this run.
  std::error_code ignored;
  if (!path_.empty()) {
    std::filesystem::remove_all(path_, ignored);
    tools::forget_made_folder(path_);
  }
}

console::Expected<Edition> read_edition(const std::string& path) {
  if (console::Status used = use_record_file(path); !used) return console::Failure{used.why()};
  Edition edition;
  const search::SearchOptions asked = search::search_options;
  search::search_options = search::any_board;
  search::PreviousName previous;
  search::read_records([&](int) {
    tools::heed_leaving_signal();
    edition.records.push_back(search::record_buffer);
    edition.listed.push_back(search::match_rule(previous));
  });
  search::search_options = asked;
  return edition;
}

}  // namespace kestriad_bbs
