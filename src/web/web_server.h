// The web front end: an HTTP and WebSocket server (Boost.Beast) that shows the guide in
// a browser tab, each tab a door session of its own on a node of its own.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "web/listen_address.h"

namespace web {

struct ServerSettings {
  ListenAddress listen;
  int nodes = 8;        // the most doors at once; a tab beyond them is told so
  std::string program;  // kestriad itself, started in door mode for each tab
  // The arguments after the program's name that start the door of a tab on a node:
  // the program's own options, which only the program spells.
  std::function<std::vector<std::string>(int node)> door_arguments;
  // The doors' idle limit (0: none), to tell a tab that its door ended for want of a key.
  double idle_minutes = 0;
  // Door mode's own node rules, handed down by the program: where a node's door keeps
  // its files, and whether a door of another process holds a node now.
  std::function<std::filesystem::path(int)> node_folder;
  std::function<bool(int)> node_in_use;
  // The names a reverse proxy in front passes on as Host, beside the listening address
  // and localhost.
  std::vector<std::string> public_names;
};

// Listens, gives up root when it has it, and serves until SIGTERM or SIGINT, which close
// every session and wait for each door to end. Returns the exit status: 0 then, 1 when
// it cannot listen or cannot give up root, 2 when the doors could not use their node
// folders.
int run_web_server(const ServerSettings& settings);

}  // namespace web
