// The program's own code run over a file of the user's: its record reader reads that
// file where it is, and its search, which writes results.txt and debug.dat in the
// current folder, runs in a private folder that holds only what it writes there.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/base/outcome.h"
#include "features/search/bbs_record.h"

namespace kestriad_bbs {

// Has the program's reader read path from now on, and fills the program's tables as
// start-up fills them; refuses a path that is not a regular file, saying why.
[[nodiscard]] console::Status use_record_file(const std::string& path);

class ProgramFolder {
 public:
  // A new empty folder under TMPDIR (else /tmp), made the current folder until the
  // object goes; status() says whether that worked.
  ProgramFolder();
  ~ProgramFolder();
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;

  const console::Status& status() const { return status_; }

 private:
  std::string path_;
  int previous_ = -1;  // the folder the tool was in, to go back to
  console::Status status_;
};

// Every whole record of a record file and, for each, whether the program lists it when
// nothing is asked of it (not software 255, not a case twin of the record before it).
struct Edition {
  std::vector<search::BbsRecord> records;
  std::vector<bool> listed;
};
// The edition at path, read once by the program's reader (use_record_file), or why not.
[[nodiscard]] console::Expected<Edition> read_edition(const std::string& path);

}  // namespace kestriad_bbs
