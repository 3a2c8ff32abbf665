// A tab's WebSocket joined to its door process.
#include "web/door_session.h"

#include <boost/asio/write.hpp>
#include <chrono>
#include <csignal>

#include "console/base/format.h"
#include "web/assets.h"
#include "web/door_process.h"
#include "web/server.h"

namespace web {

namespace beast = boost::beast;
namespace websocket = beast::websocket;

namespace {

// A door hung up has this long to end by itself before it is killed.
constexpr std::chrono::milliseconds grace{1500};
// A tab that answers nothing, not even a ping, for this long is gone.
constexpr std::chrono::seconds silent_tab_limit{50};
constexpr const char* server_closing = "The server is closing.";
// A tab told that every node is busy has no more to say than its close reply; one that
// keeps its socket open without it is not waited for long.
constexpr std::chrono::seconds busy_close_time{2};

}  // namespace

DoorSession::DoorSession(beast::tcp_stream stream, std::shared_ptr<Server> server,
                         Admission::Place place, std::optional<int> node)
    : page_(std::move(stream)),
      door_(page_.get_executor()),
      door_keys_(page_.get_executor()),
      kill_timer_(page_.get_executor()),
      server_(std::move(server)),
      place_(std::move(place)),
      node_(node),
      from_page_(largest_page_message) {}

void DoorSession::start(beast::http::request<beast::http::string_body> request) {
  auto timeouts = websocket::stream_base::timeout::suggested(beast::role_type::server);
  // Pings find a tab that went away without a word, even while the door waits for keys,
  // and keep a quiet tab's proxy from timing it out: one goes after half this time
  // without a message (25 s, within every common proxy's idle limit of 60 s).
  timeouts.idle_timeout = silent_tab_limit;
  timeouts.keep_alive_pings = true;
  if (!node_) {
    // The opening and the closing handshake share this timeout.
    timeouts.handshake_timeout = busy_close_time;
    // Being told is all a busy tab gets, so its place goes first to a newcomer.
    give_way_when_asked();
  }
  page_.set_option(timeouts);
  page_.read_message_max(largest_page_message);
  page_.set_option(websocket::stream_base::decorator([](websocket::response_type& response) {
    response.set(beast::http::field::server, "kestriad");
  }));
  page_.async_accept(
      request, [self = shared_from_this()](beast::error_code error) { self->on_accept(error); });
}

void DoorSession::on_accept(beast::error_code error) {
  if (error) {
    if (node_) server_->release_node(*node_);
    return;
  }
  if (!node_) {
    close_page({websocket::close_code::try_again_later, busy_text(server_->settings().nodes)});
    return;
  }
  // A tab whose handshake ended after the server began to close gets no door.
  if (server_->stopping()) {
    server_->release_node(*node_);
    close_page({websocket::close_code::going_away, server_closing});
    return;
  }
  // Taken before the door starts its own count, so that a door ended by its idle limit is
  // never quieter here than there, however late this process runs after the fork.
  last_message_ = std::chrono::steady_clock::now();
  auto started =
      start_door_process({server_->settings().program, server_->settings().door_arguments(*node_)});
  if (!started) {
    say(console::format("node %d: %s", *node_, started.why()));
    server_->release_node(*node_);
    close_page({websocket::close_code::internal_error,
                "Kestriad cannot start just now; please try again later."});
    return;
  }
  pid_ = started->pid;
  door_.assign(started->screen);
  door_keys_.assign(started->keys);
  server_->adopt(pid_, *node_, weak_from_this());
  read_page();
  send_text(console::format("Kestriad, node %d", *node_));
}

// A line for the page's status, not for the terminal; then the door's output.
void DoorSession::send_text(std::string text) {
  to_page_ = std::move(text);
  write_to_page(true);
}

// One message to the page at a time; the door is read again once it has gone.
void DoorSession::write_to_page(bool text) {
  writing_ = true;
  page_.text(text);
  page_.async_write(boost::asio::buffer(to_page_),
                    [self = shared_from_this()](beast::error_code error, std::size_t) {
                      self->after_write(error);
                      if (!error && !self->closing_) self->read_door();
                    });
}

void DoorSession::read_door() {
  door_.async_read_some(boost::asio::buffer(from_door_),
                        [self = shared_from_this()](beast::error_code error, std::size_t count) {
                          self->on_door(error, count);
                        });
}

void DoorSession::on_door(beast::error_code error, std::size_t count) {
  if (error) {
    // The door has ended: the reader chose Exit, or its idle limit came, which the door
    // counts from a key that left here no later than the last message did.
    const auto quiet = std::chrono::steady_clock::now() - last_message_;
    const double limit = server_->settings().idle_minutes;
    const bool idle = limit > 0 && quiet >= std::chrono::duration<double, std::ratio<60>>(limit);
    close_page(
        {websocket::close_code::normal,
         idle ? "Kestriad has ended: no key came for a long while." : "Kestriad has ended."});
    end_door();
    return;
  }
  to_page_.assign(from_door_.data(), count);
  write_to_page(false);
}

void DoorSession::after_write(beast::error_code error) {
  writing_ = false;
  if (error) {
    end_door();
    return;
  }
  if (close_after_write_) {
    const websocket::close_reason reason = *close_after_write_;
    close_after_write_.reset();
    closing_ = false;
    close_page(reason);
  }
}

void DoorSession::read_page() {
  page_.async_read(from_page_, [self = shared_from_this()](beast::error_code error, std::size_t) {
    self->on_page(error);
  });
}

void DoorSession::on_page(beast::error_code error) {
  if (error) {
    // The tab is closed or gone.
    end_door();
    return;
  }
  last_message_ = std::chrono::steady_clock::now();
  // One write, so one packet: the message whole.
  boost::asio::async_write(door_keys_, from_page_.data(),
                           [self = shared_from_this()](beast::error_code error, std::size_t) {
                             self->from_page_.clear();
                             if (error) {
                               self->end_door();
                             } else {
                               self->read_page();
                             }
                           });
}

void DoorSession::give_way_when_asked() {
  place_.wait([weak = weak_from_this()] {
    if (const auto self = weak.lock()) beast::get_lowest_layer(self->page_).close();
  });
}

void DoorSession::close_page(websocket::close_reason reason) {
  if (closing_) return;
  closing_ = true;
  // A tab whose session is over waits only for its close reply (a busy tab waits so
  // from its start).
  if (node_) give_way_when_asked();
  if (writing_) {
    close_after_write_ = reason;
    return;
  }
  page_.async_close(reason, [self = shared_from_this()](beast::error_code) {});
}

void DoorSession::end_door() {
  if (!door_.is_open()) return;
  beast::error_code ignored;
  door_.close(ignored);
  door_keys_.close(ignored);
  if (!server_->running(pid_)) return;
  // The closed connection is the door's hang-up; the signal makes sure of it.
  ::kill(pid_, SIGTERM);
  kill_timer_.expires_after(grace);
  kill_timer_.async_wait([self = shared_from_this()](beast::error_code error) {
    if (!error && self->server_->running(self->pid_)) ::kill(self->pid_, SIGKILL);
  });
}

void DoorSession::end_for_server() {
  close_page({websocket::close_code::going_away, server_closing});
  end_door();
}

}  // namespace web
