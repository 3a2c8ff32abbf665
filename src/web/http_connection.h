// One browser connection before it becomes a tab's session: its HTTP requests, read
// within limits of size and time and answered as http_answer decides, or handed to a
// door session when it asks for the WebSocket of its own page.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "web/admission.h"
#include "web/http_answer.h"

namespace web {

class Server;

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
 public:
  HttpConnection(boost::asio::ip::tcp::socket socket, std::shared_ptr<Server> server,
                 Admission::Place place);
  HttpConnection(const HttpConnection&) = delete;
  HttpConnection& operator=(const HttpConnection&) = delete;

  void start();

 private:
  void read();
  void on_read(boost::beast::error_code error);
  // The address (no brackets, no port) this connection came in on; empty if unknown.
  std::string local_address() const;
  void respond(HttpAnswer answer);
  void close();

  boost::beast::tcp_stream stream_;
  boost::beast::flat_buffer buffer_;
  std::optional<HttpRequestParser> parser_;
  boost::beast::http::response<boost::beast::http::string_body> response_;
  std::shared_ptr<Server> server_;
  Admission::Place place_;
};

}  // namespace web
