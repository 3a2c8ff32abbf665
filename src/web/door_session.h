// One tab: its WebSocket and the door process on its node. What the door sends goes to
// the page as it is (the door draws in the browser's profile, UTF-8); each message of
// the page's keyboard goes to the door as it is, one packet each (the door's key
// decoder reads UTF-8 and the terminal sequences xterm.js makes). Either
// side's end ends the other: a closed tab hangs the door up, an ended door closes the
// tab's socket.
#pragma once

#include <sys/types.h>

#include <array>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "web/admission.h"

namespace web {

class Server;

// Keys come a few bytes at a time; a paste is the most a page sends at once.
constexpr std::size_t largest_page_message = 4096;

class DoorSession : public std::enable_shared_from_this<DoorSession> {
 public:
  // Without a node the tab is only told that every node is busy. The place is the one
  // its connection was admitted to.
  DoorSession(boost::beast::tcp_stream stream, std::shared_ptr<Server> server,
              Admission::Place place, std::optional<int> node);
  DoorSession(const DoorSession&) = delete;
  DoorSession& operator=(const DoorSession&) = delete;

  void start(boost::beast::http::request<boost::beast::http::string_body> request);
  // The server is closing: the tab is told, the door hung up.
  void end_for_server();

 private:
  void on_accept(boost::beast::error_code error);
  void send_text(std::string text);
  void write_to_page(bool text);
  void read_door();
  void on_door(boost::beast::error_code error, std::size_t count);
  void after_write(boost::beast::error_code error);
  void read_page();
  void on_page(boost::beast::error_code error);
  void close_page(boost::beast::websocket::close_reason reason);
  // From now on the tab's place may go to a newcomer, its socket closed for it.
  void give_way_when_asked();
  void end_door();

  boost::beast::websocket::stream<boost::beast::tcp_stream> page_;
  boost::asio::posix::stream_descriptor door_;       // the door's screen
  boost::asio::posix::stream_descriptor door_keys_;  // and its keys
  boost::asio::steady_timer kill_timer_;
  std::shared_ptr<Server> server_;
  Admission::Place place_;
  std::optional<int> node_;
  pid_t pid_ = -1;
  std::chrono::steady_clock::time_point last_message_;  // from the page, to tell idle from Exit
  boost::beast::flat_buffer from_page_;
  std::array<char, 4096> from_door_{};
  std::string to_page_;
  bool writing_ = false;
  bool closing_ = false;
  std::optional<boost::beast::websocket::close_reason> close_after_write_;
};

}  // namespace web
