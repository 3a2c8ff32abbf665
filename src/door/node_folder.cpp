// The node folders of door mode under the state folder, and their locks.
#include "door/node_folder.h"

#include <filesystem>

#include "console/base/format.h"
#include "console/files/file_system.h"
#include "console/files/folder_lock.h"

namespace door {

namespace fs = std::filesystem;

// With no state folder the result stays an empty path, because joining "nodes" to it would give a
// relative path under whatever directory is current. Both callers below test for that; node 3
// otherwise gives nodes/3.
fs::path node_folder(int node) {
  const fs::path state = console::state_folder();
  return state.empty() ? fs::path() : state / "nodes" / std::to_string(node);
}

// Without a state folder no node counts as in use; enter_node_folder is what reports that case.
bool node_in_use(int node) {
  const fs::path folder = node_folder(node);
  return !folder.empty() && console::folder_lock_held(folder);
}

console::Status enter_node_folder(int node) {
  const fs::path folder = node_folder(node);
  if (folder.empty())
    return console::Failure{"no folder for the node files: set HOME or XDG_STATE_HOME"};
  if (const console::Status made = console::make_folders(folder.string()); !made) {
    return console::Failure{console::format("cannot create the node folder %s: %s", folder.c_str(),
                                            made.why().c_str())};
  }
  // The data files stay where the door was started.
  std::error_code error;
  // Taken before the folder is entered, since afterwards the current directory is the node's own.
  // The error_code form reports a failure here instead of throwing.
  const fs::path started_in = fs::current_path(error);
  if (error) {
    return console::Failure{console::format("cannot work in the node folder %s", folder.c_str())};
  }
  const console::FolderEntry entry = console::enter_folder_locked(folder);
  using Outcome = console::FolderEntry::Outcome;
  switch (entry.outcome) {
    case Outcome::entered:
      // Set only once the folder is entered, so a refused node leaves the data folder setting
      // alone.
      console::set_data_folder(started_in);
      return {};
    case Outcome::cannot_open:
      return console::Failure{
          console::format("cannot open the node folder %s: %s", folder.c_str(), entry.why.c_str())};
    case Outcome::held:
      return console::Failure{console::format("node %d is in use by another door (%s is locked)",
                                              node, folder.c_str())};
    // Leaves the switch for the general message below, which also covers an outcome no case names.
    case Outcome::cannot_enter:
      break;
  }
  return console::Failure{console::format("cannot work in the node folder %s", folder.c_str())};
}

}  // namespace door
