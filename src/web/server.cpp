// The listening socket, the node table, the reaping of doors and the server's end.
#include "web/server.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>

#include "console/backends/clock_writes_signals.h"
#include "console/base/format.h"
#include "console/files/shell_output.h"
#include "web/door_session.h"
#include "web/http_connection.h"
#include "web/node_folders.h"
#include "web/privileges.h"

namespace web {
namespace {

// When accept fails (the descriptor table is full, say), trying again at once would
// only fail again as fast as it can.
constexpr std::chrono::milliseconds accept_pause{100};
// The doors could never work: nothing was served.
constexpr int unusable_nodes_status = 2;

int complain(const console::Status& status, int exit_status) {
  console::complain_to_shell("kestriad: " + status.why() + "\n");
  return exit_status;
}

}  // namespace

void say(const std::string& line) {
  // The server's log: one line at a time, for a terminal or the journal.
  // A log that takes nothing cannot be told so; the server goes on.
  static_cast<void>(console::host::write_all(STDOUT_FILENO, line + "\n"));
}

Server::Server(net::io_context& io, const ServerSettings& settings)
    : io_(io),
      settings_(settings),
      admission_(connection_bound_from_descriptor_limit()),
      acceptor_(io),
      accept_pause_(io),
      child_signals_(io, SIGCHLD),
      stop_signals_(io, SIGTERM, SIGINT),
      taken_(static_cast<std::size_t>(settings.nodes), false) {}

console::Status Server::listen() {
  boost::system::error_code error;
  const auto address = net::ip::make_address(settings_.listen.host, error);
  const net::ip::tcp::endpoint endpoint(address, settings_.listen.port);
  if (!error) acceptor_.open(endpoint.protocol(), error);
  if (!error) acceptor_.set_option(net::socket_base::reuse_address(true), error);
  if (!error) acceptor_.bind(endpoint, error);
  if (!error) acceptor_.listen(net::socket_base::max_listen_connections, error);
  if (error) {
    const std::string host =
        address.is_v6() ? "[" + settings_.listen.host + "]" : settings_.listen.host;
    return console::Failure{console::format("cannot listen on %s:%d: %s", host,
                                            settings_.listen.port, error.message())};
  }
  allowed_hosts_ = {acceptor_.local_endpoint().port(), settings_.public_names};
  return {};
}

void Server::announce() {
  const std::string& host = settings_.listen.host;
  say(console::format("kestriad: the guide is on http://%s:%d/ for %d tab(s) at once",
                      host.find(':') != std::string::npos ? "[" + host + "]" : host,
                      acceptor_.local_endpoint().port(), settings_.nodes));
}

// Queues the first waits, then blocks in run() until finish_when_done() stops the context.
void Server::serve() {
  wait_for_children();
  wait_for_stop();
  accept();
  io_.run();
}

void Server::accept() {
  acceptor_.async_accept([this](boost::system::error_code error, net::ip::tcp::socket socket) {
    on_accept(error, std::move(socket));
  });
}

void Server::on_accept(boost::system::error_code error, net::ip::tcp::socket socket) {
  if (stopping_) return;
  if (error) {
    if (failed_accepts_++ == 0) {
      say(console::format("kestriad: cannot accept a connection (%s); trying again every %d ms",
                          error.message(), static_cast<int>(accept_pause.count())));
    }
    accept_pause_.expires_after(accept_pause);
    accept_pause_.async_wait([this](boost::system::error_code paused) {
      if (!paused && !stopping_) accept();
    });
    return;
  }
  if (failed_accepts_ > 0) {
    say(console::format("kestriad: accepting again after %d failed accept(s)", failed_accepts_));
    failed_accepts_ = 0;
  }
  // Without a place (every connection is being served) the newcomer is closed at once.
  if (auto place = admission_.admit()) {
    std::make_shared<HttpConnection>(std::move(socket), shared_from_this(), std::move(*place))
        ->start();
  }
  accept();
}

bool Server::full() const {
  for (std::size_t i = 0; i < taken_.size(); ++i)
    if (!taken_[i] && !settings_.node_in_use(static_cast<int>(i + 1))) return false;
  return true;
}

std::optional<int> Server::take_node() {
  if (stopping_) return std::nullopt;
  for (std::size_t i = 0; i < taken_.size(); ++i) {
    const int node = static_cast<int>(i + 1);
    // A node held by a door of another process is skipped, as a BBS skips a busy line.
    if (!taken_[i] && !settings_.node_in_use(node)) {
      taken_[i] = true;
      return node;
    }
  }
  return std::nullopt;
}

void Server::release_node(int node) {
  taken_[static_cast<std::size_t>(node - 1)] = false;
}

// reap() skips a pid it does not find in children_, so a door must be adopted before it is reaped
// or its node stays taken. The weak pointer leaves the session's lifetime to others.
void Server::adopt(pid_t pid, int node, std::weak_ptr<DoorSession> session) {
  children_[pid] = node;
  sessions_.push_back(std::move(session));
  say(console::format("node %d: door started (pid %d)", node, static_cast<int>(pid)));
}

bool Server::running(pid_t pid) const {
  return children_.contains(pid);
}

void Server::wait_for_children() {
  child_signals_.async_wait([this](boost::system::error_code error, int) {
    if (error) return;
    reap();
    // async_wait delivers one signal, so it has to be queued again each time.
    wait_for_children();
  });
}

void Server::reap() {
  int status = 0;
  // Several doors that end close together may raise a single SIGCHLD, so this collects until none
  // is left.
  for (pid_t pid; (pid = ::waitpid(-1, &status, WNOHANG)) > 0;) {
    const auto child = children_.find(pid);
    if (child == children_.end()) continue;
    const int node = child->second;
    children_.erase(child);
    release_node(node);
    say(console::format("node %d: door ended (%s %d)", node,
                        WIFSIGNALED(status) ? "signal" : "status",
                        WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status)));
  }
  std::erase_if(sessions_, [](const std::weak_ptr<DoorSession>& s) { return s.expired(); });
  // The last door to end during a stop is what lets serve() return.
  finish_when_done();
}

// Not queued again after a signal: a second SIGTERM or SIGINT has no effect while the doors
// finish.
void Server::wait_for_stop() {
  stop_signals_.async_wait([this](boost::system::error_code error, int signal) {
    if (error) return;
    say(console::format("kestriad: signal %d, closing every session", signal));
    stop();
  });
}

void Server::stop() {
  stopping_ = true;
  boost::system::error_code ignored;
  acceptor_.close(ignored);
  accept_pause_.cancel();
  for (const auto& weak : sessions_) {
    if (const auto session = weak.lock()) session->end_for_server();
  }
  finish_when_done();
}

void Server::finish_when_done() {
  if (stopping_ && children_.empty()) io_.stop();
}

int run_web_server(const ServerSettings& settings) {
  // A tab gone mid-write is a write that fails, never a signal that ends the server.
  std::signal(SIGPIPE, SIG_IGN);
  // Declared first, so destroyed last: what it still holds at the end (a keep-alive
  // connection's read, a session's timers) goes with it, and the server with the last
  // of those.
  net::io_context io;
  const auto server = std::make_shared<Server>(io, settings);
  if (const console::Status listening = server->listen(); !listening) {
    return complain(listening, 1);
  }
  const bool root = started_as_root();
  const console::Expected<Account> account =
      root ? serving_account() : console::Expected<Account>(Account{});
  if (!account) return complain(account.status(), 1);
  if (root) {
    if (const console::Status handed = hand_node_folders(settings, *account); !handed) {
      return complain(handed, unusable_nodes_status);
    }
    if (const console::Status left = become(*account); !left) return complain(left, 1);
  }
  if (const console::Status usable = check_node_folders(settings); !usable) {
    return complain(usable, unusable_nodes_status);
  }
  if (root) {
    console::complain_to_shell(
        console::format("kestriad: started as root; serving as %s\n", account->name));
  }
  server->announce();
  server->serve();
  say("kestriad: every session closed");
  return 0;
}

}  // namespace web
