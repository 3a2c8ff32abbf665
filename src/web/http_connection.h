// One browser connection before it becomes a tab's session: its HTTP requests, read
// within limits of size and time, answered from the fixed assets, or handed to a door
// session when it asks for the WebSocket of its own page.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "web/admission.h"

namespace web {

class Server;

// Whether a WebSocket's Origin is the page's own: the scheme and the very host and
// port the browser asked for (behind a proxy that keeps the Host header, https too).
bool same_origin(std::string_view origin, std::string_view host);

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
 public:
  HttpConnection(boost::asio::ip::tcp::socket socket, std::shared_ptr<Server> server,
                 Admission::Place place);
  HttpConnection(const HttpConnection&) = delete;
  HttpConnection& operator=(const HttpConnection&) = delete;

  void start();

 private:
  using Request = boost::beast::http::request<boost::beast::http::string_body>;
  void read();
  void on_read(boost::beast::error_code error);
  // Why a request is not for this server, as the status to answer with; none when it is.
  std::optional<boost::beast::http::status> refusal(const Request& request) const;
  void answer(const Request& request);
  void upgrade(Request request);
  void respond(boost::beast::http::status status, std::string_view type, std::string body,
               bool keep_alive, bool head = false);
  void close();

  boost::beast::tcp_stream stream_;
  boost::beast::flat_buffer buffer_;
  std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
  boost::beast::http::response<boost::beast::http::string_body> response_;
  std::shared_ptr<Server> server_;
  Admission::Place place_;
};

}  // namespace web
