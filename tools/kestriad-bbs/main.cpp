// kestriad-bbs: the record file bbs.dat to CSV and back, a check of what the program
// would hide or misread in it, the program's search, exports and a comparison of two
// editions.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "common/files.h"
#include "common/leaving.h"
#include "kestriad-bbs/bbs_check.h"
#include "kestriad-bbs/bbs_csv.h"
#include "kestriad-bbs/bbs_diff.h"
#include "kestriad-bbs/bbs_export.h"
#include "kestriad-bbs/bbs_search.h"
#include "kestriad-bbs/html_export.h"
#include "kestriad-bbs/program_records.h"

namespace {

// The usage lines open the help; the man page's synopsis holds the same commands.
constexpr const char* usage =
    "usage: kestriad-bbs to-csv BBS.DAT [-o FILE.csv]\n"
    "       kestriad-bbs from-csv FILE.csv -o BBS.DAT\n"
    "       kestriad-bbs check BBS.DAT [--all]\n"
    "       kestriad-bbs search BBS.DAT [--min-speed SPEED] [--adult yes|no] [--rip yes|no]\n"
    "                    [--pay free|pay|donation] [--email yes|no] [--internet yes|no]\n"
    "                    [--games yes|no] [--report FILE] [--trace FILE]\n"
    "       kestriad-bbs export BBS.DAT --format json|csv|lst|phones [--all] [-o FILE]\n"
    "       kestriad-bbs export BBS.DAT --format html [SEARCH OPTIONS] [-o FILE]\n"
    "       kestriad-bbs diff OLD.DAT NEW.DAT [--json]\n"
    "       kestriad-bbs --help | -h | --version | -V\n"
    "An option's value follows it as a word of its own or after '=' (--format=json);\n"
    "a long option may be cut short while no other begins the same (--form json);\n"
    "-- ends the options, so that a file whose name begins with '-' can be named.\n";

// The help goes on from the usage lines with this.
constexpr const char* help_details =
    "\n"
    "kestriad-bbs keeps the BBS list of Kestriad, the record file bbs.dat.\n"
    "\n"
    "  to-csv BBS.DAT [-o FILE.csv]\n"
    "      Writes the records as CSV (to standard output without -o): a header row of\n"
    "      the field names, then one row per record. Flags and codes are numbers as\n"
    "      stored; text is UTF-8, each code page 437 byte by its glyph. A text that\n"
    "      begins with =, +, -, @, a tab, a CR or ' is written after a ' so that a\n"
    "      spreadsheet shows it as text; from-csv takes that ' off again.\n"
    "  from-csv FILE.csv -o BBS.DAT\n"
    "      Builds the record file from such CSV. A row that would not fit (a name over\n"
    "      59 characters, a phone over 19, a comment over 79, a character outside code\n"
    "      page 437 or standing for a control byte, an unknown code) is refused with its\n"
    "      line number, and nothing is written. Codes: area_code 0-2 (330, 216, 440),\n"
    "      software 0-22 or 255 (never listed), pay 0-2 (free, pay, donation), max_baud\n"
    "      1-6 (2400 ... ISDN), flags adult, inet_email, full_inet, rip, doom_games 0 or 1.\n"
    "  check BBS.DAT [--all]\n"
    "      Lists what the program would hide or misread: codes out of range, names\n"
    "      over 29 characters (sorted by their first 29), text without its ending 0\n"
    "      byte, control bytes in text, a list row wider than 80 columns, a trailing\n"
    "      part-record, more than 128 records. As notices, which a file may hold on\n"
    "      purpose: software 255 (never listed), a name equal to the one before it but\n"
    "      for letter case (never listed), a comment wider than the detail card's\n"
    "      frame (it runs over the frame's edge). The first 20 lines are shown and\n"
    "      then how many more there are; --all shows every line.\n"
    "  search BBS.DAT [OPTIONS]\n"
    "      Runs the program's search and prints the result rows, numbered, in the order\n"
    "      the browser shows them. Each option left out is \"No Prefrence\":\n"
    "        --min-speed 2400|9600|14400|28800|33600|ISDN   the slowest speed wanted\n"
    "        --adult, --rip, --email, --internet, --games yes|no\n"
    "                   adult access, RIP graphics, Internet email, full Internet,\n"
    "                   Doom type games\n"
    "        --pay free|pay|donation\n"
    "        --report FILE   also writes FILE with the bytes of the program's results.txt\n"
    "        --trace FILE    also writes FILE with the bytes of the program's debug.dat\n"
    "  export BBS.DAT --format FORMAT [--all] [-o FILE]\n"
    "      Writes the boards the program lists (with --all, every record) in file\n"
    "      order, to standard output without -o:\n"
    "        json     an array of boards, codes decoded beside their stored values\n"
    "        csv      as to-csv\n"
    "        lst      a SyncTERM dialing directory, a modem entry per board\n"
    "        phones   name, a tab and the number to dial, a line per board\n"
    "        html     a page for a web browser: the boards search finds (its options\n"
    "                 --min-speed, --adult, --rip, --pay, --email, --internet and\n"
    "                 --games apply, and --all does not) in its order, with the\n"
    "                 result list's columns, the phone numbers as tel: links and\n"
    "                 each board's detail card; with script, the search screen's\n"
    "                 questions above the list (the options given fixed) and\n"
    "                 sortable columns; no server or network needed\n"
    "  diff OLD.DAT NEW.DAT [--json]\n"
    "      Boards removed, added and changed (each changed field old -> new) between two\n"
    "      editions. A board is the same board when its name (letter case ignored) and\n"
    "      phone match, or its name alone when each edition has one board of that name.\n"
    "  --help, -h\n"
    "      This text.\n"
    "  --version, -V\n"
    "      The version.\n"
    "\n"
    "Output files are written to a new file beside the target and renamed into place\n"
    "when complete; a directory or a device is never replaced.\n"
    "\n"
    "Exit status: 0 done (check: no findings, only notices or none; diff: the same\n"
    "boards), 1 check found something or diff found differences, 2 error. A run\n"
    "ended by SIGINT, SIGTERM, SIGHUP or SIGQUIT removes what it made, leaves the old\n"
    "outputs as they were and ends by that signal (a shell sees 128 + its number).\n";

// The commands report through this one object, and the int that fail, usage_error, end_output or
// print_and_end gives back is what they return, up through run and run_line to main.
const tools::Tool tool("kestriad-bbs");

// The first list holds the options that a value follows, the second those that stand alone. -o is
// in neither list, yet line.output holds its value and option_outside still has to be told that it
// is allowed. A new option also needs its place in the lists of run, or every command refuses it.
const tools::OptionNames option_names = {
    {"--min-speed", "--adult", "--rip", "--pay", "--email", "--internet", "--games", "--report",
     "--trace", "--format"},
    {"--all", "--json"}};

// A path in a message is shown escaped, as a field is: its bytes never act on the
// terminal.
int cannot(const char* what, const std::string& path, const std::string& why) {
  // The status is for callers that end with it, such as deliver_together. Those that return
  // nothing or false instead drop it, and the command's status_error comes from further up.
  return tool.fail(std::string(what) + " " + tools::escaped(path) + ": " + why);
}

std::optional<std::string> read_input(const std::string& path) {
  console::Expected<std::string> bytes = tools::read_regular_file(path);
  if (!bytes) {
    // The message is given here, so a caller that gets nothing back only has to stop; a second
    // message would report the same failure twice.
    cannot("cannot read", path, bytes.why());
    return std::nullopt;
  }
  return std::move(*bytes);
}

// What a command writes, or nothing when it could not be made (its message given).
using Product = std::function<std::optional<std::string>()>;

// An output file and, once the work is done, the bytes it gets.
struct Output {
  std::string path;
  // A function, because the bytes do not exist yet when the Output is built: deliver_together
  // calls it only after work has succeeded. The string it views must outlive that call.
  std::function<std::string_view()> bytes;
};

// Writes each output to a new file beside its path, made before work runs, so that a
// leaving signal at any point of the work takes them all away; each is filled once work
// has made them all and put in place (the last first) only when every one is written.
// work gives its own message when it fails.
int deliver_together(std::span<const Output> outputs, const std::function<bool()>& work) {
  // Filled in the order of outputs, so files[k] belongs to outputs[k]. The files are open only
  // while the replace_file_with calls that gave them are still running, which is why all the
  // writing happens at the innermost step.
  std::vector<std::FILE*> files;
  bool worked = true;
  // The value outputs.size() stands for no output at fault so far; it is no valid index.
  std::size_t failed = outputs.size();  // the output that could not be written
  // Each call makes one new file and, from inside that file's callback, calls itself for the next.
  // With a report and a trace: made_from(0) opens the report's file, made_from(1) the trace's,
  // made_from(2) runs work and fills both; then the calls return, so the trace is placed first and
  // the report last. It is a std::function so that the lambda can name itself.
  const std::function<console::Status(std::size_t)> made_from =
      [&](std::size_t i) -> console::Status {
    // Every file is open by now. With no outputs at all, as for a search without --report and
    // --trace, made_from(0) comes straight here and simply runs work.
    if (i == outputs.size()) {
      worked = work();
      // This failure makes the enclosing replace_file_with calls give up their new files. Its text
      // is never printed, since a false worked ends the function before the message below.
      if (!worked) return console::Failure{"nothing was made"};
      for (std::size_t k = 0; k < files.size(); ++k) {
        if (console::Status written = tools::write_in_blocks(files[k], outputs[k].bytes());
            !written) {
          // Noted here because the failure passes out through every enclosing file, and the outer
          // ones could not tell which output it was about.
          failed = k;
          return written;
        }
      }
      return {};
    }
    const console::Status placed = tools::replace_file_with(outputs[i].path, [&](std::FILE* file) {
      files.push_back(file);
      // The deeper result becomes this callback's own, so a failure further in also keeps this
      // output from being put in place.
      return made_from(i + 1);
    });
    // Only the first failure on the way out is recorded. If the second of two outputs cannot be
    // made, made_from(1) sets failed to 1, and made_from(0) then finds it no longer equal to 2 and
    // leaves it alone. A failure of work blames no output.
    if (!placed && worked && failed == outputs.size()) failed = i;
    return placed;
  };
  const console::Status written = made_from(0);
  // Must come before the next test: when work fails, failed is still outputs.size(), and
  // outputs[failed] would be past the end.
  if (!worked) return tools::status_error;
  if (!written) return cannot("cannot write", outputs[failed].path, written.why());
  return tools::status_ok;
}

// Writes what produce makes to path, or to standard output when there is none.
int deliver(const std::optional<std::string>& path, const Product& produce) {
  std::optional<std::string> bytes;
  if (!path) {
    // The whole text is made before its first byte goes out, so a failure leaves standard output
    // empty instead of cut short.
    bytes = produce();
    if (!bytes) return tools::status_error;
    std::fwrite(bytes->data(), 1, bytes->size(), stdout);
    return tool.end_output(tools::status_ok);
  }
  // The lambda refers to bytes, which is still empty here; it is dereferenced only after the work
  // below has filled it and returned true.
  const Output output{*path, [&] { return std::string_view(*bytes); }};
  return deliver_together({&output, 1}, [&] {
    bytes = produce();
    return bytes.has_value();
  });
}

int to_csv(const std::string& input, const std::optional<std::string>& output) {
  return deliver(output, [&]() -> std::optional<std::string> {
    // Read inside the product, hence after the new output file is made but before it takes the
    // target's place. Naming the same file as input and output therefore still reads the old
    // contents.
    const auto bytes = read_input(input);
    if (!bytes) return std::nullopt;
    std::string csv = std::string(kestriad_bbs::csv_header) + "\n";
    // The division drops a part-record at the end: a file of three whole records and 5 bytes more
    // gives count 3 here and rest 5 below.
    const std::size_t count = bytes->size() / kestriad_bbs::record_size;
    for (std::size_t n = 0; n < count; ++n) {
      // Asked once per record, so that a signal caught during a long file is acted on without
      // waiting for the last row.
      tools::heed_leaving_signal();
      kestriad_bbs::BbsRecord record;
      // Copied into a real record because the bytes of a string hold no BbsRecord object and need
      // not be aligned for one.
      std::memcpy(&record, bytes->data() + n * kestriad_bbs::record_size,
                  kestriad_bbs::record_size);
      csv += kestriad_bbs::csv_row(record) + "\n";
    }
    // Only a warning, on standard error so that it cannot mix with CSV on standard output; the
    // rows are still delivered and the status stays 0.
    if (const std::size_t rest = bytes->size() % kestriad_bbs::record_size; rest != 0) {
      std::fprintf(stderr,
                   "kestriad-bbs: %s: the last %zu bytes are not a whole record; left out\n",
                   tools::escaped(input).c_str(), rest);
    }
    return csv;
  });
}

int from_csv(const std::string& input, const std::string& output) {
  return deliver(output, [&]() -> std::optional<std::string> {
    const auto text = read_input(input);
    if (!text) return std::nullopt;
    const kestriad_bbs::CsvRecords parsed = kestriad_bbs::parse_bbs_csv(*text);
    if (parsed.error_line != 0) {
      tool.fail(tools::escaped(input) + ":" + std::to_string(parsed.error_line) + ": " +
                parsed.error + "; nothing written");
      return std::nullopt;
    }
    std::string bytes;
    for (const kestriad_bbs::BbsRecord& record : parsed.records) {
      // The record's layout in memory is the layout of the file, the same one to_csv copies from,
      // so the bytes go out just as they stand.
      bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
    }
    return bytes;
  });
}

// A file that is no record file at all holds a finding in nearly every record: a screenful
// of them says so, and a count says how many more there are.
constexpr std::size_t check_lines_shown = 20;

int check(const std::string& input, bool every_line) {
  const auto bytes = read_input(input);
  if (!bytes) return tools::status_error;
  const std::vector<kestriad_bbs::CheckLine> lines = kestriad_bbs::check_bbs_file(*bytes);
  const std::string shown = tools::escaped(input);
  // findings counts every finding, shown or not, because the exit status depends on it; the other
  // two count only the lines held back.
  std::size_t findings = 0, findings_left = 0, notices_left = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const kestriad_bbs::CheckLine& line = lines[i];
    findings += !line.notice;
    if (every_line || i < check_lines_shown) {
      std::printf("%s: %s%s\n", shown.c_str(), line.notice ? "notice: " : "", line.text.c_str());
    } else {
      // The conditional picks one of the two counters itself, not a copy, so the increment lands
      // in it.
      ++(line.notice ? notices_left : findings_left);
    }
  }
  // For 25 lines without --all, of which two of the last five are notices, 20 are printed and then
  // "5 more not shown (3 findings, 2 notices)".
  if (findings_left + notices_left > 0) {
    std::printf("%s: %zu more not shown (%zu findings, %zu notices); --all shows them\n",
                shown.c_str(), findings_left + notices_left, findings_left, notices_left);
  }
  // Notices alone leave the status at 0, and a finding that was not shown still makes it 1.
  return tool.end_output(findings == 0 ? tools::status_ok : tools::status_findings);
}

int search_list(const std::string& input, const tools::CommandLine& line) {
  // The options are read before any file is made, so a wrong value ends as a usage error with
  // nothing touched.
  const console::Expected<search::SearchOptions> asked = kestriad_bbs::read_search_options(line);
  if (!asked) return tool.usage_error(asked.why());
  // Declared before outputs, whose functions keep pointers to its report and trace members; it
  // must stay in place until deliver_together has returned.
  kestriad_bbs::SearchRun run;
  std::vector<Output> outputs;
  for (const auto& asked_for :
       {std::pair{"--report", &run.report}, std::pair{"--trace", &run.trace}}) {
    if (const std::optional<std::string> path = line.value(asked_for.first)) {
      // The pointer is captured by value, since asked_for ends with each turn of the loop. The
      // first * reaches the member of run, the second the text it holds once the search is done.
      outputs.push_back({*path, [bytes = asked_for.second] { return std::string_view(**bytes); }});
    }
  }
  const int status = deliver_together(outputs, [&] {
    const console::Expected<std::vector<search::BbsRecord>> records =
        kestriad_bbs::read_program_records(input);
    if (!records) {
      cannot("cannot read", input, records.why());
      return false;
    }
    // Assigning to run fills the same object, so the pointers kept in outputs now lead to the new
    // report and trace. The two flags ask for exactly the texts that outputs will write.
    run = kestriad_bbs::run_search(*asked, *records, line.has("--report"), line.has("--trace"));
    return true;
  });
  // The rows are printed only after the report and trace are in place; if either fails, standard
  // output stays empty.
  if (status != tools::status_ok) return status;
  std::fwrite(run.rows.data(), 1, run.rows.size(), stdout);
  return tool.end_output(tools::status_ok);
}

std::optional<kestriad_bbs::Edition> read_edition(const std::string& path) {
  // The namespace has to be written out, as the plain name would mean this function.
  console::Expected<kestriad_bbs::Edition> edition = kestriad_bbs::read_edition(path);
  if (!edition) {
    cannot("cannot read", path, edition.why());
    return std::nullopt;
  }
  return std::move(*edition);
}

int export_html(const std::string& input, const tools::CommandLine& line) {
  // run lets --all through for every export, because it does not look at the format; the html page
  // lists what the search finds, so the option is refused here.
  if (line.has("--all")) return tool.usage_error("--all does not apply to --format html");
  const console::Expected<search::SearchOptions> asked = kestriad_bbs::read_search_options(line);
  if (!asked) return tool.usage_error(asked.why());
  return deliver(line.output, [&]() -> std::optional<std::string> {
    const console::Expected<std::vector<search::BbsRecord>> records =
        kestriad_bbs::read_program_records(input);
    if (!records) {
      cannot("cannot read", input, records.why());
      return std::nullopt;
    }
    return kestriad_bbs::html_board_list(*asked, *records);
  });
}

int export_list(const std::string& input, const tools::CommandLine& line) {
  const std::optional<std::string> format_name = line.value("--format");
  if (!format_name) return tool.usage_error("export needs --format json|csv|lst|phones|html");
  // Branches off before the check below, which would refuse the search options that html takes.
  if (*format_name == "html") return export_html(input, line);
  // run allowed the search options for the sake of html. For another format the first one is
  // named, so --format csv --rip yes is refused with "--rip applies to --format html only" before
  // any output is made.
  if (const auto search_option = line.option_outside({"--format", "--all", "-o"})) {
    return tool.usage_error(*search_option + " applies to --format html only");
  }
  const auto format = kestriad_bbs::export_format(*format_name);
  if (!format) {
    return tool.usage_error("--format is \"" + *format_name +
                            "\"; it must be json, csv, lst, phones or html");
  }
  return deliver(line.output, [&]() -> std::optional<std::string> {
    const std::optional<kestriad_bbs::Edition> edition = read_edition(input);
    if (!edition) return std::nullopt;
    // records and listed run in step, one flag per record at the same index; the last argument
    // asks for the unlisted ones too.
    return kestriad_bbs::export_boards(edition->records, edition->listed, *format,
                                       line.has("--all"));
  });
}

int diff(const std::string& old_path, const std::string& new_path, bool json) {
  const std::optional<kestriad_bbs::Edition> old_edition = read_edition(old_path);
  if (!old_edition) return tools::status_error;
  // This points the program's reader at the second file. The first edition holds its own copies of
  // its records, so it is not disturbed.
  const std::optional<kestriad_bbs::Edition> new_edition = read_edition(new_path);
  if (!new_edition) return tools::status_error;
  const kestriad_bbs::EditionDiff found = kestriad_bbs::diff_editions(*old_edition, *new_edition);
  const std::string text = json ? kestriad_bbs::diff_json(found, *old_edition, *new_edition)
                                : kestriad_bbs::diff_text(found, *old_edition, *new_edition);
  std::fwrite(text.data(), 1, text.size(), stdout);
  // Differences give status 1 and equal editions 0, so a script can use the result without reading
  // the text.
  return tool.end_output(found.same() ? tools::status_ok : tools::status_findings);
}

int run(const tools::CommandLine& line) {
  const std::string& command = line.command;
  // Gives success when the line holds nothing but the allowed options, otherwise a failure naming
  // the one that is out of place.
  const auto only = [&](std::initializer_list<std::string_view> allowed) -> console::Status {
    const std::optional<std::string> outside = line.option_outside(allowed);
    if (!outside) return {};
    return console::Failure{*outside + " does not apply to " + command};
  };
  console::Status refusal;
  std::size_t inputs = 1;
  if (command == "to-csv") {
    refusal = only({"-o"});
  } else if (command == "from-csv") {
    // Refusing a missing -o here is what lets the call of from_csv below dereference line.output
    // without a test.
    refusal = line.output ? only({"-o"}) : console::Failure{"from-csv needs -o BBS.DAT"};
  } else if (command == "check") {
    refusal = only({"--all"});
  } else if (command == "search") {
    refusal = only({"--min-speed", "--adult", "--rip", "--pay", "--email", "--internet", "--games",
                    "--report", "--trace"});
  } else if (command == "export") {
    // The union of what all the formats take; export_list and export_html narrow it once the
    // format is known.
    refusal = only({"--format", "--all", "-o", "--min-speed", "--adult", "--rip", "--pay",
                    "--email", "--internet", "--games"});
  } else if (command == "diff") {
    refusal = only({"--json"});
    inputs = 2;
  } else {
    return tool.usage_error("unknown command " + command);
  }
  // A Status is true when all is well, so this branch is the one where something was refused.
  if (!refusal) return tool.usage_error(refusal.why());
  // Must stand before names[0] and names[1] are used; it is the only check that they exist.
  if (line.names.size() != inputs) {
    return tool.usage_error(command + (inputs == 1 ? " takes one input file" : " takes two files"));
  }
  const std::string& input = line.names[0];
  if (command == "to-csv") return to_csv(input, line.output);
  if (command == "from-csv") return from_csv(input, *line.output);
  if (command == "check") return check(input, line.has("--all"));
  if (command == "search") return search_list(input, line);
  if (command == "export") return export_list(input, line);
  // Only diff is left, since an unknown command has already returned above. A command added to the
  // first chain but not to this one would end up here.
  return diff(input, line.names[1], line.has("--json"));
}

// The help, the version, or the command the line asks for.
int run_line(int argc, char** argv) {
  const tools::CommandLine line = tools::read_command_line(argc, argv, option_names);
  // Help and version are looked at before line.status, so a line that asks for either gets it even
  // if the status holds a failure.
  if (line.asks == tools::CommandLine::Asks::help) {
    return tool.print_and_end(std::string(usage) + help_details);
  }
  if (line.asks == tools::CommandLine::Asks::version) {
    // The literals are joined by the compiler, so KESTRIAD_VERSION has to be a string literal.
    return tool.print_and_end("kestriad-bbs " KESTRIAD_VERSION "\n");
  }
  if (!line.status) return tool.usage_error(line.status.why());
  return run(line);
}

}  // namespace

int main(int argc, char** argv) {
  // Comes first, so that the signals are already caught when a command makes its first file or
  // folder.
  tools::catch_leaving_signals();
  // run_line returns instead of exiting, so the locals of the command are destroyed before end_run
  // gets the status.
  return tools::end_run(run_line(argc, argv));
}
