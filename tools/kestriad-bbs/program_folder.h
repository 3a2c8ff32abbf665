// The program reads its records as bbs.dat in the current folder and writes results.txt
// and debug.dat beside it. To run the program's own search code over a file of the
// user's, the tool gives it a private folder of its own holding a copy of that file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "features/search/bbs_record.h"

namespace kestriad_bbs {

class ProgramFolder {
 public:
  // A new folder under TMPDIR (else /tmp) with record_bytes as its bbs.dat, made the
  // current folder until the object goes, and the program's tables filled as start-up
  // fills them; ready() says whether that worked, why() why not.
  explicit ProgramFolder(std::string_view record_bytes);
  ~ProgramFolder();
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;

  bool ready() const { return ready_; }
  const std::string& why() const { return why_; }
  // The bytes of a file the program wrote in the folder, or nothing.
  std::optional<std::string> read(const char* name) const;

 private:
  std::string path_;
  int previous_ = -1;  // the folder the tool was in, to go back to
  bool ready_ = false;
  std::string why_;
};

// Every whole record of bbs.dat in the current folder, read by the program's reader.
std::vector<search::BbsRecord> read_all_records();

// For each of those records, whether the program lists it when nothing is asked of it:
// not software 255 and not a case twin of the record before it.
std::vector<bool> listed_records();

}  // namespace kestriad_bbs
