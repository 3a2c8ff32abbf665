// Arbitrary bytes as what a tab's page sends on its WebSocket once the handshake is
// done, read as a door session reads them (Beast's WebSocket stream as the server's end,
// messages at most the session's largest, into a buffer of that size), each message
// handed on as the door's keys. Frames of any kind, masked or not, fragmented, pings,
// closes, lies about lengths: no message over the limit reaches the door, the door gets
// only what came in, and the reading ends.
#include <boost/asio/io_context.hpp>
#include <boost/beast/_experimental/test/stream.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "web/door_session.h"
#include "web/http_answer.h"

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;

// The page's upgrade as a browser sends it.
web::HttpRequest page_upgrade() {
  web::HttpRequest request{http::verb::get, "/session", 11};
  request.set(http::field::host, "127.0.0.1:8080");
  request.set(http::field::origin, "http://127.0.0.1:8080");
  request.set(http::field::upgrade, "websocket");
  request.set(http::field::connection, "Upgrade");
  request.set(http::field::sec_websocket_key, "dGhlIHNhbXBsZSBub25jZQ==");
  request.set(http::field::sec_websocket_version, "13");
  return request;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const web::HttpRequest upgrade = page_upgrade();
  static const web::AllowedHosts hosts{8080, {}};
  if (web::answer_request(upgrade, {false, 1, hosts, "127.0.0.1"}).kind !=
      web::HttpAnswer::Kind::session) {
    std::abort();
  }
  boost::asio::io_context io;
  beast::test::stream server_end(io), page(io);
  server_end.connect(page);
  server_end.append(beast::string_view(reinterpret_cast<const char*>(data), size));
  page.close();  // after these bytes the page is gone

  websocket::stream<beast::test::stream&> socket(server_end);
  socket.read_message_max(web::largest_page_message);
  beast::error_code error;
  socket.accept(upgrade, error);
  if (error) std::abort();  // a well-formed upgrade is always taken
  std::string keys;
  beast::flat_buffer message(web::largest_page_message);
  while (!error) {
    socket.read(message, error);
    if (message.size() > web::largest_page_message) std::abort();
    if (!error) keys += beast::buffers_to_string(message.data());
    message.clear();
  }
  if (keys.size() > size) std::abort();
  return 0;
}
