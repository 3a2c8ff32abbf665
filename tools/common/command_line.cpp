// Messages and argument reading shared by the maintenance tools.
#include "command_line.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/files.h"
#include "console/base/long_option.h"

namespace tools {
namespace {

// Turns argv into a CommandLine and gives the tools one form for their messages and exit statuses.
// read_command_line walks the words once and stops at the first refusal or the first request for
// help or the version, so a caller has to look at status and asks before it uses the command,
// names or options. Options are stored under their full names, and has, value and option_outside
// look them up by those names. Tool's messages go to standard error, and its int results are meant
// to be handed on as the exit status.
bool among(std::initializer_list<std::string_view> names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

int Tool::fail(const std::string& message) const {
  std::fprintf(stderr, "%s: %s\n", name_, message.c_str());
  return status_error;
}

int Tool::usage_error(const std::string& message) const {
  std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", name_, message.c_str(),
               name_);
  return status_error;
}

void Tool::warn(const std::string& where, const std::string& text) const {
  std::fprintf(stderr, "%s: warning: %s: %s\n", name_, where.c_str(), text.c_str());
}

// The count from fwrite is not needed here: a short write sets the stream's error flag, and
// end_output finds it after the flush.
int Tool::print_and_end(std::string_view text) const {
  std::fwrite(text.data(), 1, text.size(), stdout);
  return end_output(status_ok);
}

// A failed write outranks the status passed in: status_findings becomes status_error, so a script
// never takes cut output for a complete finding.
int Tool::end_output(int status) const {
  if (standard_output_written()) return status;
  return fail(std::string("cannot write to standard output: ") +
              (errno != 0 ? std::strerror(errno) : "write error"));
}

// The option is spelled in full with its dashes. -o is kept in output, not in these containers, so
// has("-o") is false even when a file was given.
bool CommandLine::has(std::string_view option) const {
  return switches.contains(std::string(option)) || values.contains(std::string(option));
}

std::optional<std::string> CommandLine::value(std::string_view option) const {
  const auto found = values.find(std::string(option));
  if (found == values.end()) return std::nullopt;
  return found->second;
}

// Looks at -o first, then the options with values, then the switches, the last two in sorted
// order. With several options outside the list, the one returned need not be the first on the
// command line.
std::optional<std::string> CommandLine::option_outside(
    std::initializer_list<std::string_view> allowed) const {
  if (output && !among(allowed, "-o")) return "-o";
  for (const auto& [name, value] : values) {
    if (!among(allowed, name)) return name;
  }
  for (const std::string& name : switches) {
    if (!among(allowed, name)) return name;
  }
  return std::nullopt;
}

CommandLine read_command_line(int argc, char** argv, const OptionNames& options) {
  CommandLine line;
  // long_option_named answers with an index into this vector, so the vector has to stay as it is
  // through the loop. --help and --version are in it so that they can be shortened and count when
  // a beginning is shared.
  std::vector<std::string_view> long_names(options.with_value);
  long_names.insert(long_names.end(), options.alone);
  long_names.insert(long_names.end(), {"--help", "--version"});
  // A failure in status ends the loop through its condition, so the message names the first thing
  // wrong.
  const auto refuse = [&](std::string why) {
    if (line.status) line.status = console::Failure{std::move(why)};
  };
  const auto ask = [&](CommandLine::Asks what) { line.asks = what; };
  bool options_ended = false, command_given = false;
  for (int i = 1; i < argc && line.status && line.asks == CommandLine::Asks::command; ++i) {
    const std::string argument = argv[i];
    // A lone "-" is an ordinary word, and so is everything after "--". The first such word is the
    // command. "help" asks for help only in that place; later it is a plain name.
    if (options_ended || argument == "-" || !argument.starts_with("-")) {
      if (command_given) {
        line.names.push_back(argument);
      } else {
        line.command = argument;
        command_given = true;
        if (argument == "help") ask(CommandLine::Asks::help);
      }
      continue;
    }
    // Only the first "--" is dropped. A second one is met with options_ended set and becomes a
    // command or a name.
    if (argument == "--") {
      options_ended = true;
      continue;
    }
    if (argument == "-h" || argument == "-V") {
      ask(argument == "-h" ? CommandLine::Asks::help : CommandLine::Asks::version);
      continue;
    }
    // "--name=VALUE" is "--name VALUE" in one word, as Unix programs take it.
    const std::size_t equals = argument.starts_with("--") ? argument.find('=') : std::string::npos;
    // Without "=" the end is npos and the name is the whole word. "--form=csv" gives "--form" and
    // "csv"; "--form=" gives an empty value, which still counts as given.
    std::string name = argument.substr(0, equals);
    const std::optional<std::string> joined =
        equals == std::string::npos ? std::nullopt
                                    : std::optional<std::string>(argument.substr(equals + 1));
    // Taking the next word moves i, so the loop does not read the value again as an option. It is
    // taken whatever it looks like: "-o --help" names a file "--help". Call this once for an
    // option, since a second call would eat another word.
    const auto next_value = [&]() -> std::optional<std::string> {
      if (joined) return joined;
      if (i + 1 >= argc) return std::nullopt;
      return std::string(argv[++i]);
    };
    const console::Expected<std::optional<std::size_t>> named =
        console::long_option_named(name, long_names);
    if (!named) {
      refuse(named.why());
      continue;
    }
    // The full name replaces a shortened one before anything is stored, so "--form a --format b"
    // is caught as the same option given twice.
    if (*named) name = std::string(long_names[**named]);
    if (name == "-o") {
      const std::optional<std::string> file = next_value();
      if (!file) {
        refuse("-o needs a file name");
      } else if (line.output) {
        refuse("-o given twice");
      } else {
        line.output = *file;
      }
    } else if (among(options.with_value, name)) {
      const std::optional<std::string> value = next_value();
      if (!value) {
        refuse(name + " needs a value");
      } else if (!line.values.emplace(name, *value).second) {
        refuse(name + " given twice");
      }
    } else if (*named) {
      // This test comes before the one for help, so "--help=x" is refused and does not ask for
      // help.
      if (joined) {
        refuse(name + " takes no value");
      } else if (name == "--help" || name == "--version") {
        ask(name == "--help" ? CommandLine::Asks::help : CommandLine::Asks::version);
      } else if (!line.switches.insert(name).second) {
        refuse(name + " given twice");
      }
    } else {
      refuse("unknown option " + (argument.starts_with("--") ? name : argument));
    }
  }
  // Asking for help or the version needs no command, and an earlier refusal keeps its own message.
  // An empty line, or one with options alone, ends here.
  if (line.status && line.asks == CommandLine::Asks::command && !command_given) {
    line.status = console::Failure{"no command given"};
  }
  return line;
}

// Doubling the backslash keeps the result unambiguous: a typed \x41 comes out as \\x41, which no
// single byte gives. The unsigned copy matters where char is signed, as 0xE9 would otherwise give
// a negative index; here it gives digits 14 and 9, "\xe9".
std::string escaped(std::string_view bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  for (char c : bytes) {
    const auto value = static_cast<unsigned char>(c);
    if (c == '\\') {
      out += "\\\\";
    } else if (value >= 0x20 && value < 0x7F) {
      out += c;
    } else {
      out += "\\x";
      out += digits[value >> 4];
      out += digits[value & 0xF];
    }
  }
  return out;
}

}  // namespace tools
