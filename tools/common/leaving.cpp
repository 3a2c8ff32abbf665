// The tools' end on a leaving signal, over the platform's signal flag and its record of
// unfinished files. A backend that shows nothing is installed so that the platform's
// readers, which ask the backend to heed signals, ask the tool.
#include "common/leaving.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <vector>

#include "console/backends/backend.h"
#include "console/backends/clock_writes_signals.h"
#include "console/files/file_system.h"

namespace tools {
namespace {

std::vector<std::string>& made_folders() {
  static std::vector<std::string> folders;
  return folders;
}

[[noreturn]] void leave_for_signal(int signal) {
  console::remove_unfinished_files();
  std::error_code ignored;
  for (const std::string& folder : made_folders()) std::filesystem::remove_all(folder, ignored);
  made_folders().clear();
  console::host::end_by_signal(signal);
}

// A tool has no screen and reads no keys; it only heeds signals.
class ToolBackend final : public console::Backend {
 public:
  void present(const console::Screen&) override {}
  bool key_ready(int) override { return false; }
  std::uint16_t take_key() override { return 0; }
  void sleep_ms(int ms) override { ::usleep(static_cast<useconds_t>(ms) * 1000); }
  void heed_signals() override { heed_leaving_signal(); }
  void bell() override {}
  std::time_t now() override { return std::time(nullptr); }
  [[noreturn]] void leave(int status, const console::Screen&) override { std::exit(status); }
};

}  // namespace

void catch_leaving_signals() {
  // A tool whose reader went away (list | head) ends as a filter does, by SIGPIPE as
  // it was given, not with a message about standard output.
  struct sigaction pipe_action {};
  sigaction(SIGPIPE, nullptr, &pipe_action);
  console::host::catch_leaving_signals();
  sigaction(SIGPIPE, &pipe_action, nullptr);
  static ToolBackend backend;
  console::install_backend(&backend);
}

void heed_leaving_signal() {
  if (const int signal = console::host::leaving_signal()) leave_for_signal(signal);
}

void note_made_folder(const std::string& path) {
  made_folders().push_back(path);
}

void forget_made_folder(const std::string& path) {
  std::erase(made_folders(), path);
}

void output_in_place() {
  console::host::hold_leaving_signals();
}

int end_run(int status) {
  heed_leaving_signal();
  return status;
}

}  // namespace tools
