// The server's own state: the listening socket, the nodes and the door processes on
// them, the places of open connections, and the signals that end the server or a door.
// Every connection and session holds the server by shared_ptr, so that it outlives
// them all, even those the io_context destroys unfinished at the end.
#pragma once

#include <sys/types.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "console/base/status.h"
#include "web/admission.h"
#include "web/allowed_hosts.h"
#include "web/web_server.h"

namespace web {

namespace net = boost::asio;
class DoorSession;

class Server : public std::enable_shared_from_this<Server> {
 public:
  Server(net::io_context& io, const ServerSettings& settings);
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  console::Status listen();
  // Says where the guide is served, once the doors can work.
  void announce();
  // Accepts connections and heeds the signals until the server has ended.
  void serve();

  const ServerSettings& settings() const { return settings_; }
  const AllowedHosts& allowed_hosts() const { return allowed_hosts_; }
  bool full() const;
  // A free node for a new tab, held until the door on it has ended; none when full.
  std::optional<int> take_node();
  // Gives back a node whose door never started.
  void release_node(int node);
  // The door started on a node, to reap when it ends and to close at the server's end.
  void adopt(pid_t pid, int node, std::weak_ptr<DoorSession> session);
  // The door has not been reaped: its pid is still its own to signal.
  bool running(pid_t pid) const;
  bool stopping() const { return stopping_; }

  Admission& admission() { return admission_; }

 private:
  void accept();
  void on_accept(boost::system::error_code error, net::ip::tcp::socket socket);
  void wait_for_children();
  void wait_for_stop();
  void reap();
  void stop();
  void finish_when_done();

  net::io_context& io_;
  ServerSettings settings_;
  AllowedHosts allowed_hosts_;
  Admission admission_;
  net::ip::tcp::acceptor acceptor_;
  net::steady_timer accept_pause_;
  int failed_accepts_ = 0;  // in a row
  net::signal_set child_signals_;
  net::signal_set stop_signals_;
  std::vector<bool> taken_;  // by node, from node 1
  std::map<pid_t, int> children_;
  std::vector<std::weak_ptr<DoorSession>> sessions_;
  bool stopping_ = false;
};

void say(const std::string& line);

}  // namespace web
