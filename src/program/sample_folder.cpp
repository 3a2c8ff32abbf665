// Where the sample data is found and where a sample run works.
#include "program/sample_folder.h"

#include "console/files/file_system.h"
#include "features/articles/article_format.h"
#include "features/search/bbs_record.h"

namespace program {
namespace {

constexpr const char* sample_files[] = {articles::data_file_name, search::record_file};

// The sample as the build leaves it beside the program, then as an installation holds
// it relative to the program (so an unpacked package works wherever it is), then at
// the place it was installed to.
std::string find_sample_data() {
  const std::string program_folder = console::running_program_folder();
  std::string candidates[] = {program_folder + "/sample",
                              program_folder + "/" KESTRIAD_SAMPLE_FROM_BINARY,
                              KESTRIAD_SAMPLE_INSTALLED};
  for (const std::string& folder : candidates) {
    if (console::is_regular_file(folder + "/" + sample_files[0])) return folder;
  }
  return "";
}

}  // namespace

std::string sample_work_folder() {
  const std::filesystem::path state = console::state_folder();
  return state.empty() ? "" : (state / "sample").string();
}

console::Status enter_sample_folder() {
  const std::string data = find_sample_data();
  if (data.empty()) return console::Failure{"the sample data is not installed beside this program"};
  const std::string work = sample_work_folder();
  if (work.empty()) {
    return console::Failure{"neither XDG_STATE_HOME nor HOME names a folder for the sample run"};
  }
  console::Status done = console::make_folders(work);
  for (const char* name : sample_files) {
    if (done) done = console::copy_file_into_place(data + "/" + name, work + "/" + name);
  }
  if (done) done = console::enter_folder(work);
  if (!done) return console::Failure{work + ": " + done.why()};
  return {};
}

}  // namespace program
