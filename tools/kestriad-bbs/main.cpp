// kestriad-bbs: the record file bbs.dat to CSV and back, and a check of what the
// program would hide or misread in it.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_line.h"
#include "features/search/bbs_record.h"
#include "search/bbs_check.h"
#include "search/bbs_csv.h"

namespace {

constexpr const char* usage =
    "usage: kestriad-bbs to-csv BBS.DAT [-o FILE.csv]\n"
    "       kestriad-bbs from-csv FILE.csv -o BBS.DAT\n"
    "       kestriad-bbs check BBS.DAT\n"
    "       kestriad-bbs --help\n";

constexpr const char* help =
    "kestriad-bbs keeps the BBS list of Kestriad, the record file bbs.dat.\n"
    "\n"
    "  to-csv BBS.DAT [-o FILE.csv]\n"
    "      Writes the records as CSV (to standard output without -o): a header row of\n"
    "      the field names, then one row per record. Flags and codes are numbers as\n"
    "      stored; text is UTF-8, each code page 437 byte by its glyph.\n"
    "  from-csv FILE.csv -o BBS.DAT\n"
    "      Builds the record file from such CSV. A row that would not fit (a name over\n"
    "      59 characters, a phone over 19, a comment over 79, a character outside code\n"
    "      page 437, an unknown code) is refused with its line number, and nothing is\n"
    "      written. Codes: area_code 0-2 (330, 216, 440), software 0-22 or 255 (never\n"
    "      listed), pay 0-2 (free, pay, donation), max_baud 1-6 (2400 ... ISDN), flags\n"
    "      adult, inet_email, full_inet, rip, doom_games 0 or 1.\n"
    "  check BBS.DAT\n"
    "      Lists what the program would hide or misread: software 255, codes out of\n"
    "      range, names over 29 characters (sorted by their first 29), a name equal to\n"
    "      the one before it but for letter case (never listed), text without its\n"
    "      ending 0 byte, a trailing part-record, more than 128 records.\n"
    "\n"
    "Exit status: 0 done (check: nothing found), 1 check found something, 2 error.\n";

const tools::Tool tool("kestriad-bbs", usage);

std::optional<std::string> read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// A file that could not be written whole is removed rather than left half done.
bool write_whole(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (out) return true;
  const int error = errno;
  std::remove(path.c_str());
  errno = error;
  return false;
}

std::string why() {
  return std::strerror(errno);
}

int to_csv(const std::string& input, const std::optional<std::string>& output) {
  const auto bytes = read_whole(input);
  if (!bytes) return tool.fail("cannot read " + input + ": " + why());
  std::string csv = std::string(search::csv_header) + "\n";
  const std::size_t count = bytes->size() / search::record_size;
  for (std::size_t n = 0; n < count; ++n) {
    search::BbsRecord record;
    std::memcpy(&record, bytes->data() + n * search::record_size, search::record_size);
    csv += search::csv_row(record) + "\n";
  }
  if (const std::size_t rest = bytes->size() % search::record_size; rest != 0) {
    std::fprintf(stderr, "kestriad-bbs: %s: the last %zu bytes are not a whole record; left out\n",
                 input.c_str(), rest);
  }
  if (!output) {
    if (std::fwrite(csv.data(), 1, csv.size(), stdout) != csv.size() || std::fflush(stdout) != 0) {
      return tool.fail("cannot write the CSV: " + why());
    }
    return tools::status_ok;
  }
  if (!write_whole(*output, csv)) return tool.fail("cannot write " + *output + ": " + why());
  return tools::status_ok;
}

int from_csv(const std::string& input, const std::string& output) {
  const auto text = read_whole(input);
  if (!text) return tool.fail("cannot read " + input + ": " + why());
  const search::CsvRecords parsed = search::parse_bbs_csv(*text);
  if (parsed.error_line != 0) {
    return tool.fail(input + ":" + std::to_string(parsed.error_line) + ": " + parsed.error +
                     "; nothing written");
  }
  std::string bytes;
  for (const search::BbsRecord& record : parsed.records) {
    bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
  }
  if (!write_whole(output, bytes)) return tool.fail("cannot write " + output + ": " + why());
  return tools::status_ok;
}

int check(const std::string& input) {
  const auto bytes = read_whole(input);
  if (!bytes) return tool.fail("cannot read " + input + ": " + why());
  const auto findings = search::check_bbs_file(*bytes);
  for (const std::string& line : findings) std::printf("%s: %s\n", input.c_str(), line.c_str());
  return findings.empty() ? tools::status_ok : tools::status_findings;
}

}  // namespace

int main(int argc, char** argv) {
  const tools::CommandLine line = tools::read_command_line(argc, argv);
  if (!line.error.empty()) return tool.usage_error(line.error);
  const std::string& command = line.command;
  if (tools::asks_for_help(command)) {
    std::fputs(help, stdout);
    return tools::status_ok;
  }
  if (command != "to-csv" && command != "from-csv" && command != "check") {
    return tool.usage_error("unknown command " + command);
  }
  if (line.names.size() != 1) return tool.usage_error(command + " takes one input file");
  const std::string& input = line.names[0];
  if (command == "to-csv") return to_csv(input, line.output);
  if (command == "from-csv") {
    if (!line.output) return tool.usage_error("from-csv needs -o BBS.DAT");
    return from_csv(input, *line.output);
  }
  if (line.output) return tool.usage_error("check writes no file; -o does not apply");
  return check(input);
}
