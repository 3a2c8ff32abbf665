// kestriad-dat: builds, checks and reads the article data file KESTRIAD.DAT for the
// people who keep its articles.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "common/files.h"
#include "common/leaving.h"
#include "console/files/text_file.h"
#include "features/articles/data_file.h"
#include "features/articles/sections.h"
#include "help_text.h"
#include "html_pages.h"
#include "pack.h"
#include "survey.h"
#include "unpack.h"

namespace {

// Turns one command line into one command's run and an exit status. run settles help, version and
// usage errors first, then hands over to the function for the command, and main passes the status
// it returns to tools::end_run. verify and list both print from a survey of the whole data file,
// while extract reads a single section straight from it. pack, unpack and html leave the work to
// their own modules and here only turn the outcome into messages and a status.
const tools::Tool tool("kestriad-dat");

// Several names are taken as section sources in the order given; a single name that is a folder is
// replaced by the list its order file holds. Warnings are printed only once packing has succeeded,
// and they leave the status at ok.
int pack(const std::vector<std::string>& names, const std::string& output) {
  std::error_code ignored;
  console::Expected<kestriad_dat::PackList> list = kestriad_dat::PackList{};
  for (const std::string& name : names) {
    list->parts.push_back({kestriad_dat::PackPart::Kind::section, name, {}});
  }
  // With the error code passed, a name that cannot be examined counts as no folder instead of
  // throwing. It then stays a section source, and reading it reports the trouble.
  if (names.size() == 1 && std::filesystem::is_directory(names[0], ignored)) {
    list = kestriad_dat::read_order_list(names[0]);
    if (!list) return tool.fail(list.why() + "; nothing written");
  }
  const console::Expected<kestriad_dat::PackResult> packed =
      kestriad_dat::pack_sources(*list, output);
  if (!packed) return tool.fail(packed.why() + "; nothing written");
  tools::output_in_place();
  // These texts already carry their escaped source path, so they are printed without a place in
  // front.
  for (const std::string& warning : packed->warnings) {
    std::fprintf(stderr, "kestriad-dat: warning: %s\n", warning.c_str());
  }
  for (const kestriad_dat::Warning& warning : packed->survey.warnings) {
    const std::string where = warning.line == 0
                                  ? tools::escaped(output)
                                  : kestriad_dat::where_in_sources(*packed, output, warning.line);
    tool.warn(where, tools::escaped(warning.text));
  }
  return tools::status_ok;
}

int unpack(const std::string& path, const std::string& folder, bool force) {
  const console::Expected<std::vector<std::string>> unpacked =
      kestriad_dat::unpack_data_file(path, folder, force);
  if (!unpacked) return tool.fail(unpacked.why());
  tools::output_in_place();
  for (const std::string& warning : *unpacked) tool.warn(tools::escaped(path), warning);
  return tools::status_ok;
}

// An unreadable file is a failure; a checksum that does not match is a finding, with a status of
// its own. Survey warnings alone leave the file sound.
int verify(const std::string& path) {
  const kestriad_dat::Survey survey = kestriad_dat::survey_data_file(path);
  const articles::ChecksumReading& reading = survey.checksum;
  if (!reading.opened) return tool.fail("cannot read " + tools::escaped(path));
  for (const kestriad_dat::Warning& warning : survey.warnings) {
    const std::string where = tools::escaped(path);
    tool.warn(warning.line == 0 ? where : where + ":" + std::to_string(warning.line),
              tools::escaped(warning.text));
  }
  if (!reading.sound()) {
    std::printf("%s: checksum mismatch: line 1 holds %d, it should hold %d\n",
                tools::escaped(path).c_str(), static_cast<int>(reading.stated),
                static_cast<int>(articles::checksum_for(reading.sum)));
    return tool.end_output(tools::status_findings);
  }
  std::printf("%s: sound\n", tools::escaped(path).c_str());
  return tool.end_output(tools::status_ok);
}

int list(const std::string& path) {
  const kestriad_dat::Survey survey = kestriad_dat::survey_data_file(path);
  if (!survey.opened) return tool.fail("cannot read " + tools::escaped(path));
  std::printf("%6s  %-17s  %5s  %s\n", "line", "key", "lines", "lookup");
  for (const kestriad_dat::SectionEntry& section : survey.sections) {
    const std::string lookup = section.found_line == section.line
                                   ? "finds it"
                                   : "finds line " + std::to_string(section.found_line.value_or(0));
    std::printf("%6zu  %-17s  %5zu  %s%s\n", section.line, tools::escaped(section.key).c_str(),
                section.body_lines, lookup.c_str(), section.has_end ? "" : " (no end line)");
  }
  return tool.end_output(tools::status_ok);
}

int extract(const std::string& path, const std::string& key) {
  console::TextReader data(path.c_str());
  if (!data.is_open()) return tool.fail("cannot read " + tools::escaped(path));
  // The search leaves data at the section's body, so read_section_body must follow on the same
  // reader.
  if (!articles::find_section(data, key)) {
    std::fprintf(stderr, "kestriad-dat: no section \"%s\" in %s\n", tools::escaped(key).c_str(),
                 tools::escaped(path).c_str());
    return tools::status_findings;
  }
  articles::read_section_body(data, articles::end_marker, [](std::string_view piece) {
    // The bytes go out unescaped and by length, so a NUL does not cut a piece short.
    std::fwrite(piece.data(), 1, piece.size(), stdout);
  });
  if (std::fflush(stdout) != 0) return tool.fail("cannot write the section");
  return tools::status_ok;
}

int run(int argc, char** argv) {
  const tools::CommandLine line = tools::read_command_line(argc, argv, {{"--output"}, {"--force"}});
  const std::string& command = line.command;
  // Help and version are answered before line.status is looked at, so they work even when the rest
  // of the line is wrong.
  if (line.asks == tools::CommandLine::Asks::help) {
    return tool.print_and_end(std::string(kestriad_dat::usage) + kestriad_dat::help_after_usage);
  }
  if (line.asks == tools::CommandLine::Asks::version) {
    return tool.print_and_end("kestriad-dat " KESTRIAD_VERSION "\n");
  }
  if (!line.status) return tool.usage_error(line.status.why());
  if (command != "pack" && command != "unpack" && command != "verify" && command != "list" &&
      command != "extract" && command != "html") {
    return tool.usage_error("unknown command " + command);
  }
  if (command != "unpack" && line.has("--force")) {
    return tool.usage_error("--force does not apply to " + command);
  }
  // --output is -o's long name.
  std::optional<std::string> output = line.output;
  // Both spellings fill the same value, so giving -o and --output together is refused, even with
  // equal names.
  if (const std::optional<std::string> named = line.value("--output")) {
    if (output) return tool.usage_error("-o given twice");
    output = named;
  }
  const std::vector<std::string>& names = line.names;
  if (command == "pack") {
    if (!output) return tool.usage_error("pack needs -o KESTRIAD.DAT");
    if (names.empty()) return tool.usage_error("pack needs at least one source");
    return pack(names, *output);
  }
  if (command == "unpack") {
    if (!output) return tool.usage_error("unpack needs -o FOLDER");
    if (names.size() != 1) return tool.usage_error("unpack takes one file");
    return unpack(names[0], *output, line.has("--force"));
  }
  if (command == "html") {
    if (!output) return tool.usage_error("html needs -o FOLDER");
    if (names.size() != 1) return tool.usage_error("html takes one file");
  } else if (output) {
    return tool.usage_error(command + " writes no file; -o does not apply");
  } else if (command == "extract" && names.size() != 2) {
    return tool.usage_error("extract takes a file and a key");
  } else if (command != "extract" && names.size() != 1) {
    return tool.usage_error(command + " takes one file");
  }
  // Only html, extract, verify and list get here, and for each of them names[0] is the data file;
  // pack, whose name may be a folder, has already returned.
  if (const console::Status readable = tools::check_regular_file(names[0]); !readable) {
    return tool.fail("cannot read " + tools::escaped(names[0]) + ": " + readable.why());
  }
  if (command == "html") {
    const console::Expected<bool> sound = kestriad_dat::write_html_pages(names[0], *output);
    if (!sound) return tool.fail(sound.why());
    // The pages are already written at this point, so a bad checksum only warns.
    if (!*sound)
      tool.warn(names[0], "fails its checksum: the program would refuse it (see verify)");
    return tools::status_ok;
  }
  if (command == "extract") return extract(names[0], names[1]);
  // Unknown commands were refused above and the others have returned, so what is not verify must
  // be list.
  return command == "verify" ? verify(names[0]) : list(names[0]);
}

}  // namespace

// Signals are caught before run starts, as the commands make files and folders that a leaving
// signal has to clear away.
int main(int argc, char** argv) {
  tools::catch_leaving_signals();
  return tools::end_run(run(argc, argv));
}
