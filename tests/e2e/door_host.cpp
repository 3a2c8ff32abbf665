// A test-only BBS for the door tests: listens on 127.0.0.1, and for each caller that
// connects puts the telnet line into character mode (the server echoes, no go-ahead,
// binary both ways), writes a DOOR32.SYS naming the socket's descriptor and a node of
// its own (1, 2, ...) and starts the door with that descriptor inherited, as a BBS does.
//
//   door_host WORK MINUTES EMULATION DOOR ARGS...
//   door_host --stdio WORK DOOR ARGS...
//
// MINUTES and EMULATION go into the drop file as the caller's time left and terminal.
// With --stdio the host is an inetd instead: it says nothing to the caller and starts
// DOOR --stdio --node=N ARGS... with the connection as standard input and output.
//
// WORK/port receives the port; each caller's node folder WORK/node-N holds its
// door32.sys, then pid (the door's process id) and, when the door has ended, status
// (its exit status, or "signal S"). The doors run in the current directory. Like a BBS,
// the host keeps its own copy of each caller's connection while the door runs, and
// when the door has ended it greets the caller again ("Back at the Test BBS.") and
// hangs up; an inetd leaves the connection to the door.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

std::string work;
std::map<pid_t, int> node_of;
std::map<pid_t, int> connection_of;

void write_text(const std::string& path, const std::string& text) {
  const std::string partial = path + ".new";
  std::ofstream(partial) << text;
  std::rename(partial.c_str(), path.c_str());  // readers never see half a file
}

void note_ended_doors() {
  int status = 0;
  for (pid_t pid; (pid = waitpid(-1, &status, WNOHANG)) > 0;) {
    const std::string folder = work + "/node-" + std::to_string(node_of[pid]);
    write_text(folder + "/status", WIFEXITED(status)
                                       ? std::to_string(WEXITSTATUS(status)) + "\n"
                                       : "signal " + std::to_string(WTERMSIG(status)) + "\n");
    const auto connection = connection_of.find(pid);
    if (connection == connection_of.end()) continue;  // the door's alone
    const char back[] = "\r\nBack at the Test BBS.\r\n";
    send(connection->second, back, sizeof back - 1, MSG_NOSIGNAL);  // the caller may be gone
    close(connection->second);
    connection_of.erase(connection);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool inetd = argc > 1 && std::string(argv[1]) == "--stdio";
  if (inetd) {
    --argc;
    ++argv;
  }
  // The arguments before the door's own.
  const int before_door = inetd ? 2 : 4;
  if (argc < before_door + 1) {
    std::fprintf(stderr,
                 "usage: door_host WORK MINUTES EMULATION DOOR ARGS...\n"
                 "       door_host --stdio WORK DOOR ARGS...\n");
    return 2;
  }
  work = argv[1];
  const std::string minutes = inetd ? "" : argv[2];
  const std::string emulation = inetd ? "" : argv[3];
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      listen(listener, 8) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    std::perror("door_host");
    return 1;
  }
  write_text(work + "/port", std::to_string(ntohs(address.sin_port)) + "\n");

  for (int node = 1;; ++node) {
    // Ended doors are noted within a twentieth of a second, callers or not.
    pollfd waiting{listener, POLLIN, 0};
    while (poll(&waiting, 1, 50) <= 0) note_ended_doors();
    const int caller = accept(listener, nullptr, nullptr);  // without CLOEXEC: inherited
    if (caller < 0) continue;
    const std::string folder = work + "/node-" + std::to_string(node);
    mkdir(folder.c_str(), 0700);
    std::vector<std::string> args{argv[before_door]};
    if (inetd) {
      args.insert(args.end(), {"--stdio", "--node=" + std::to_string(node)});
    } else {
      // IAC WILL ECHO, IAC WILL SGA, IAC DO SGA, IAC WILL BINARY, IAC DO BINARY.
      const unsigned char modes[] = {255, 251, 1,   255, 251, 3,   255, 253,
                                     3,   255, 251, 0,   255, 253, 0};
      if (write(caller, modes, sizeof modes) != static_cast<ssize_t>(sizeof modes)) return 1;
      std::ofstream(folder + "/door32.sys") << "2\r\n"
                                            << caller << "\r\n115200\r\nTest BBS 1.0\r\n"
                                            << node << "\r\nAda Caller\r\nada\r\n100\r\n"
                                            << minutes << "\r\n"
                                            << emulation << "\r\n"
                                            << node << "\r\n";
      args.insert(args.end(), {"--door", folder + "/door32.sys"});
    }
    args.insert(args.end(), argv + before_door + 1, argv + argc);
    const pid_t pid = fork();
    if (pid == 0) {
      if (inetd) {
        if (dup2(caller, STDIN_FILENO) < 0 || dup2(caller, STDOUT_FILENO) < 0) _exit(127);
        close(caller);
      }
      std::vector<char*> pointers;
      for (std::string& arg : args) pointers.push_back(arg.data());
      pointers.push_back(nullptr);
      execv(pointers[0], pointers.data());
      _exit(127);
    }
    node_of[pid] = node;
    if (inetd) {
      close(caller);
    } else {
      connection_of[pid] = caller;
    }
    write_text(folder + "/pid", std::to_string(pid) + "\n");
  }
}
