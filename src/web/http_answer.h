// What the server answers an HTTP request, decided from the request and a few facts of
// the server alone, with no I/O: the limits a request is read within, the answer to a
// request that could not be read, and the routing of one that could: refused when it is
// not for this server (its Host, a coding it cannot read), else a fixed file in the form
// the browser takes, the busy page, or the hand-over of a page's WebSocket to a door
// session.
#pragma once

#include <boost/beast/core/error.hpp>
#include <boost/beast/http.hpp>
#include <string>
#include <string_view>

#include "web/allowed_hosts.h"

namespace web {

using HttpRequest = boost::beast::http::request<boost::beast::http::string_body>;
using HttpRequestParser = boost::beast::http::request_parser<boost::beast::http::string_body>;

// A browser's request for this page is a few hundred bytes; nothing here takes a body.
// The buffer a connection reads into holds one whole request at most.
constexpr std::size_t request_header_limit = 8 * 1024;
constexpr std::size_t request_body_limit = 1024;
constexpr std::size_t largest_request = request_header_limit + request_body_limit;
void limit_request(HttpRequestParser& parser);

// Whether a WebSocket's Origin is the page's own: the scheme and the very host and
// port the browser asked for (behind a proxy that keeps the Host header, https too).
bool same_origin(std::string_view origin, std::string_view host);

// What of the server's state an answer depends on.
struct ServerFacts {
  bool full;  // every node taken
  int nodes;
  const AllowedHosts& hosts;
  // The address (no brackets, no port) the connection came in on; empty if unknown.
  std::string_view local_address;
};

struct HttpAnswer {
  enum class Kind {
    respond,  // send the response below
    close,    // nothing to say: the connection ends
    session,  // the page's own WebSocket: a door session takes the connection
  };
  Kind kind = Kind::respond;
  boost::beast::http::status status = boost::beast::http::status::ok;
  std::string_view content_type;
  std::string body;
  bool keep_alive = false;
  bool head = false;       // the body is counted, not sent
  std::string_view allow;  // the methods allowed, with a 405
  // A fixed file's entity tag (sent with Vary: Accept-Encoding) and whether the body is
  // its gzip form.
  std::string etag;
  bool gzip = false;
};

HttpAnswer answer_unread_request(boost::beast::error_code error);
HttpAnswer answer_request(const HttpRequest& request, const ServerFacts& facts);

}  // namespace web
