// The table of the shell user's options, their reading, and the --help text made from it.
#include "program/options.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "console/base/long_option.h"
#include "console/input/key_decoder.h"
#include "door/door_backend.h"
#include "features/articles/article_format.h"
#include "features/articles/sections.h"
#include "features/search/bbs_record.h"
#include "features/search/match.h"
#include "features/search/report.h"
#include "web/allowed_hosts.h"
#include "web/listen_address.h"

namespace program {

// These rows only describe the switches. read_shell_options does not act on a switch: it passes it
// on in switch_arguments.
const std::vector<SwitchHelp> switch_help = {
    {"/?", "Show this help screen."},
    {"/Q", "Quiet mode - turn off all sound."},
    {"/S", "Don't unload the ansi driver on exit."},
};

namespace {

// One row of options_table. apply is a plain function pointer, so the lambdas in the table can
// capture nothing and work only on the ShellOptions they are given.
struct Option {
  char short_name;         // 0 for a long name only
  const char* long_name;   // without its "--"
  const char* value_name;  // nullptr for an option that takes no value
  // A std::string because some rows join a default value into their text, which is done when the
  // table is built at start-up.
  std::string text;        // for --help, which wraps it
  // Fails, saying why, when the value cannot be used.
  console::Status (*apply)(ShellOptions& options, const std::string& value);
};

// A whole number (or, where fractions are wanted, a decimal one) from low to high.
template <class Number>
console::Status read_number(const char* option, const std::string& text, Number low, Number high,
                            Number& value) {
  const char* end = text.data() + text.size();
  // from_chars writes straight into value, so a number outside the range, such as 0 for --node, is
  // already stored when it is refused. Callers have to go by the status, not the value.
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // stop == end demands that the whole text was used, so "12x" is refused though it starts with a
  // number. The two comparisons also turn away a "nan" read as a double, since both are false for
  // it.
  if (error == std::errc{} && stop == end && !text.empty() && value >= low && value <= high) {
    return {};
  }
  // The limits are cast to int so that those of a decimal option read "0 to 1440" and not
  // "0.000000 to 1440.000000".
  return console::Failure{std::string(option) + " wants a number from " +
                          std::to_string(static_cast<int>(low)) + " to " +
                          std::to_string(static_cast<int>(high)) + ", not '" + text + "'"};
}

// "(5 unless given)": a default in the words --help uses for it, from the value the
// code starts with, so that the help (and the man page, checked against it) cannot tell
// another.
std::string unless_given(double value, std::string_view more = "") {
  char number[32];
  // %g drops needless zeros, so whole defaults passed as a double still read as "5".
  std::snprintf(number, sizeof number, "%g", value);
  return "(" + std::string(number) + " unless given" + std::string(more) + ")";
}

constexpr int largest_node = 99999;
// In minutes, 1440 in all. It is a double because read_number needs both limits to have the type
// of the field it fills.
constexpr double longest_idle_minutes = 24 * 60;
constexpr int largest_web_nodes = 1000;

// The names of the door's options, which the web server's door arguments use as well.
constexpr const char* stdio_option = "stdio";
constexpr const char* node_option = "node";
constexpr const char* idle_option = "idle";
constexpr const char* browser_option = "browser";

// One row per option: --help, the reading and the man page's check all follow this.
const Option options_table[] = {
    {'C', "directory", "DIR",
     "work in DIR: read the data files there and write results.txt, debug.dat and "
     "temp.002 there",
     [](ShellOptions& o, const std::string& value) {
       // Added to a list, so -C may be given more than once and the folders stay in the order
       // given.
       o.directories.push_back(value);
       return console::Status();
     }},
    {0, "sample", nullptr,
     "run on the installed sample data, copied afresh into "
     "$XDG_STATE_HOME/kestriad/sample (else into ~/.local/state/kestriad/sample), which "
     "also gets its results.txt",
     [](ShellOptions& o, const std::string&) {
       o.sample = true;
       return console::Status();
     }},
    {0, "door", "PATH",
     "run as a door for a BBS caller, on the connection named by the DOOR32.SYS drop file "
     "PATH (or the folder holding door32.sys)",
     [](ShellOptions& o, const std::string& value) {
       o.door.drop_file = value;
       // An empty PATH, as in "--door=", has to fail here: an empty drop_file is what the later
       // checks take to mean that --door was not given.
       return value.empty() ? console::Status(console::Failure{"--door needs PATH"})
                            : console::Status();
     }},
    {0, stdio_option, nullptr, "run as a door on standard input and output",
     [](ShellOptions& o, const std::string&) {
       o.door.stdio = true;
       return console::Status();
     }},
    {0, node_option, "N", "the node number of a --stdio door " + unless_given(DoorOptions{}.node),
     [](ShellOptions& o, const std::string& value) {
       return read_number("--node", value, 1, largest_node, o.door.node);
     }},
    {0, idle_option, "MINUTES",
     "end a door after MINUTES without a key " +
         unless_given(DoorOptions{}.idle_minutes, ", 0 for never"),
     [](ShellOptions& o, const std::string& value) {
       // 0 is allowed and means no limit of the user's: start_door sets idle_ms only for a value
       // above 0.
       return read_number("--idle", value, 0.0, longest_idle_minutes, o.door.idle_minutes);
     }},
    {0, browser_option, nullptr,
     "with --stdio: the caller is a browser tab of --web (UTF-8, the palette's own "
     "colours, keys that come whole in each read)",
     [](ShellOptions& o, const std::string&) {
       o.door.browser = true;
       return console::Status();
     }},
    {0, "web", "[ADDR:]PORT",
     "serve the guide to web browsers on PORT of ADDR (" + web::ListenAddress{}.host +
         " unless given), each tab a door of its own with the --idle limit",
     [](ShellOptions& o, const std::string& value) {
       o.web.listen = value;
       // Parsed here only to refuse a bad address while the options are read; what is kept is the
       // text as given.
       return web::parse_listen_address(value).status();
     }},
    {0, "nodes", "N", "the most tabs --web serves at once " + unless_given(WebOptions{}.nodes),
     [](ShellOptions& o, const std::string& value) {
       return read_number("--nodes", value, 1, largest_web_nodes, o.web.nodes);
     }},
    {0, "public-name", "NAME",
     "also serve --web to browsers that ask for NAME (a reverse proxy's host name, "
     "NAME:PORT for one port only); it may be given more than once",
     [](ShellOptions& o, const std::string& value) {
       o.web.public_names.push_back(value);
       return web::check_public_name(value);
     }},
    {'h', "help", nullptr, "show this text and end",
     [](ShellOptions& o, const std::string&) {
       // Only a flag is set and the reading goes on, so a bad argument after --help still ends in
       // a failure.
       o.help = true;
       return console::Status();
     }},
    {'V', "version", nullptr, "show the name and version and end",
     [](ShellOptions& o, const std::string&) {
       o.version = true;
       return console::Status();
     }},
};

const std::string settings_help[][2] = {
    {"KESTRIAD", "DEBUG: no intro or closing screens; /S and /Q as the switches"},
    {"KESTRIAD_PRINTER", "where printouts go: unset for lp, a file to append to, or |COMMAND"},
    {"KESTRIAD_COLOURS", "terminal: the terminal's own 16 colours"},
    {"ESCDELAY", "milliseconds that tell Escape from a key's sequence (" +
                     std::to_string(console::default_escape_delay_ms) + " unless set, " +
                     std::to_string(door::door_escape_delay_ms) + " in a door)"},
};

// The order matters: usage_text says that a door reads the first two files in the working folder
// and writes the others in its node's folder. The names come from the code that uses the files, so
// the help follows a change there.
constexpr const char* files_help[][2] = {
    {articles::data_file_name, "the articles (read)"},
    {search::record_file, "the BBS list (read)"},
    {search::report_file, "the report of a search (written)"},
    {search::trace_file, "the trace of the last search's sort (written)"},
    {articles::scratch_file_name, "the section being shown (removed at the end)"},
};

constexpr std::size_t text_column = 24;
// The width of the whole line, name column included, which leaves 52 characters for the text.
constexpr std::size_t text_width = 76;

// "  NAME" padded to the text column, then the text, wrapped between words to the text
// width, its further lines indented.
void add_row(std::string& out, const std::string& name, std::string_view text) {
  std::string line = "  " + name;
  // "/?" makes a line of 4 characters and gets 20 blanks. A name of 22 or more, such as that of
  // --public-name with its indent, gets a single blank and its text starts further right.
  line.append(name.size() + 2 < text_column ? text_column - name.size() - 2 : 1, ' ');
  bool first_word = true;
  while (!text.empty()) {
    const std::size_t blank = text.find(' ');
    const std::string_view word = text.substr(0, blank);
    // The last word needs its own case: npos + 1 is 0, so without it the same text would be taken
    // again and the loop would not end.
    text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
    // The 1 is the blank that would join the word, so a line of exactly 76 characters still fits.
    // The first word is never wrapped, which keeps a very long one beside its name.
    if (!first_word && line.size() + 1 + word.size() > text_width) {
      out += line + '\n';
      // The new line already ends in its indent, so the word is added below without a joining
      // blank.
      line.assign(text_column, ' ');
    } else if (!first_word) {
      line += ' ';
    }
    line += word;
    first_word = false;
  }
  // The loop writes a line only when the next word overflows it, so the last one is still waiting
  // here.
  out += line + '\n';
}

std::string option_name(const Option& option) {
  // The four blanks are as wide as "-C, ", which lines up the long names of options with and
  // without a letter.
  std::string name = option.short_name ? std::string("-") + option.short_name + ", " : "    ";
  name += std::string("--") + option.long_name;
  if (option.value_name) name += std::string("=") + option.value_name;
  return name;
}

// "--directory", "--sample" ...: the long forms, in the table's order.
std::span<const std::string_view> long_forms() {
  // Both vectors are static because the returned span points into views, and views into the
  // strings of spelled. Neither may change after this first call, and spelled has to be built
  // first.
  static const std::vector<std::string> spelled = [] {
    std::vector<std::string> names;
    for (const Option& option : options_table)
      names.push_back(std::string("--") + option.long_name);
    return names;
  }();
  static const std::vector<std::string_view> views(spelled.begin(), spelled.end());
  return views;
}

// The option an argument names (whole, or by a beginning of its long form that only it
// has) and the value it carries within itself ("--name=VALUE", "-CVALUE"); nullptr when
// the argument is no option of the table; a failure when it begins several long forms.
console::Expected<const Option*> find_option(std::string_view argument,
                                             std::optional<std::string>& value) {
  const std::size_t equals = argument.find('=');
  // Only the part before "=" is looked up, so "--node=5" is matched as "--node". The result is a
  // failure, nothing, or an index into long_forms(), which is also the row in options_table since
  // both have the same order.
  const console::Expected<std::optional<std::size_t>> named =
      console::long_option_named(argument.substr(0, equals), long_forms());
  if (!named) return console::Failure{named.why()};
  if (*named) {
    const Option& option = options_table[**named];
    if (equals == std::string_view::npos) return &option;
    // A value given to an option that takes none makes the word no option at all.
    if (!option.value_name) return nullptr;
    // Everything after the first "=" is the value, later "=" signs included. It may be empty,
    // which still counts as given, so the next argument is not taken in its place.
    value = std::string(argument.substr(equals + 1));
    return &option;
  }
  for (const Option& option : options_table) {
    // Letters are tried only after no long form matched. "-C" returns without a value and leaves
    // the caller to take the next argument, while "-Cguide" carries "guide". A letter that takes
    // no value must stand alone: "-hV" is no option.
    if (option.short_name && argument.size() >= 2 && argument[0] == '-' &&
        argument[1] == option.short_name) {
      if (argument.size() == 2) return &option;
      if (option.value_name) {
        value = std::string(argument.substr(2));
        return &option;
      }
    }
  }
  return nullptr;
}

}  // namespace

// Goes through the arguments from left to right and stops at the first failure, which is left in
// outcome. Options that exclude each other are compared after the loop, so the order in which they
// were typed makes no difference.
ShellOptions read_shell_options(int argc, char** argv) {
  ShellOptions options;
  const auto refuse = [&options](std::string why) {
    options.outcome = console::Failure{std::move(why)};
  };
  bool options_ended = false;
  for (int i = 1; i < argc && options.outcome.ok(); ++i) {
    // Made anew for each argument, so a value can never pass from one option to the next.
    std::optional<std::string> value;
    // After "--" each argument is treated as no option without being looked up, a second "--"
    // included, and so lands in switch_arguments.
    console::Expected<const Option*> found =
        options_ended ? console::Expected<const Option*>(nullptr) : find_option(argv[i], value);
    if (!found) {
      options.outcome = found.status();
      break;
    }
    const Option* option = *found;
    if (option == nullptr) {
      // "--" ends the options; what follows is left for the switch scan, whatever it
      // looks like.
      if (!options_ended && std::string_view(argv[i]) == "--") {
        // This first "--" is dropped and not handed on to the switch scan.
        options_ended = true;
      } else {
        options.switch_arguments.push_back(argv[i]);
      }
      continue;
    }
    if (option->value_name && !value) {
      if (i + 1 >= argc) {
        refuse(std::string("option '") + argv[i] + "' needs " + option->value_name);
        break;
      }
      // The next argument is the value whatever it looks like: in "-C --sample" the folder is
      // "--sample". Moving i on keeps the loop from reading it again as an option.
      value = argv[++i];
    }
    // An option without a value is passed an empty string, which its apply ignores. A failure
    // stored here ends the loop through its condition.
    options.outcome = option->apply(options, value.value_or(""));
  }
  // This check and those below first ask whether outcome is still ok, so the first refusal is the
  // one the user sees.
  if (options.outcome.ok() && options.sample && !options.directories.empty()) {
    refuse("--sample and -C both choose the folder to work in; give one");
  }
  if (options.outcome.ok() && options.door.stdio && !options.door.drop_file.empty()) {
    refuse("--door and --stdio both name the caller's connection; give one");
  }
  // Either option may come first on the command line, so this can be judged only once all have
  // been read.
  if (options.outcome.ok() && options.door.browser && !options.door.stdio) {
    refuse("--browser is for a --stdio door; give it with --stdio");
  }
  if (options.outcome.ok() && options.web.wanted() && options.door.wanted()) {
    refuse("--web starts a door for each tab itself; give it without --door or --stdio");
  }
  return options;
}

// The arguments that start one tab's door, in the form read_shell_options reads back. --browser is
// refused without --stdio, so the two go together.
std::vector<std::string> browser_door_arguments(int node, double idle_minutes) {
  const auto given = [](const char* name) { return std::string("--") + name; };
  return {given(stdio_option), given(browser_option),
          given(node_option) + "=" + std::to_string(node),
          given(idle_option) + "=" + std::to_string(idle_minutes)};
}

std::string usage_text() {
  std::string out =
      "Usage: kestriad [OPTION]... [/?] [/Q] [/S]\n"
      "A full-screen guide to dial-up BBSes: articles to read, and a list of boards to\n"
      "search, print and report on. It needs a terminal of at least 80 x 25.\n"
      "\nOptions:\n";
  // The rows come from the table that find_option searches, so a new option shows up here without
  // further work.
  for (const Option& option : options_table) add_row(out, option_name(option), option.text);
  out += "\nSwitches (letter case does not matter):\n";
  for (const SwitchHelp& entry : switch_help) add_row(out, entry.name, entry.text);
  out += "\nSettings (environment):\n";
  for (const auto& [name, text] : settings_help) add_row(out, name, text);
  out +=
      "\nFiles, in the folder it works in (a door reads the first two there and\n"
      "writes the others in nodes/N of the state folder, one for each node):\n";
  for (const auto& [name, text] : files_help) add_row(out, name, text);
  // These closing lines are fixed text, not made from a table: a change to how options are read or
  // to the exit codes has to be carried over by hand.
  out +=
      "\nA long option may be cut short while no other begins the same (--dir for\n"
      "--directory). Any other argument is ignored; after \"--\" no argument is read as\n"
      "an option.\n"
      "Exit status: 0 at the end of a run, 1 when KESTRIAD.DAT cannot be opened, 255\n"
      "when it fails its checksum, 2 when the options cannot be followed.\n";
  return out;
}

std::string version_text() {
  // The pieces are joined as adjacent literals at compile time, so KESTRIAD_VERSION has to be a
  // macro that expands to a quoted string.
  return "kestriad " KESTRIAD_VERSION "\n";
}

}  // namespace program
