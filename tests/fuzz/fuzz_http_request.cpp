// Arbitrary bytes as what a browser's connection sends, read as the server reads them
// (Beast's parser, the server's limits, one request after another while the answer
// keeps the connection), each answered as the server answers it on 127.0.0.1:8080 with
// one public name. The first byte sets the server's state (nodes free or not, how many)
// and how many bytes each read gets. Every answer must follow the rules below: nothing
// but a refusal for a Host that is not the server's or a body coding it cannot read, a
// door session only for the page's own WebSocket from its own origin, a fixed file (or
// "not modified") only for GET or HEAD of its path, and no connection kept that the
// request did not ask to keep.
#include <boost/asio/io_context.hpp>
#include <boost/beast/_experimental/test/stream.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "web/assets.h"
#include "web/http_answer.h"

namespace {

namespace beast = boost::beast;
namespace http = beast::http;

void require(bool holds) {
  if (!holds) std::abort();
}

std::string_view field(const web::HttpRequest& request, http::field name) {
  const auto value = request[name];
  return {value.data(), value.size()};
}

void check_unread(const web::HttpAnswer& answer) {
  using http::status;
  if (answer.kind == web::HttpAnswer::Kind::close) return;
  require(answer.kind == web::HttpAnswer::Kind::respond && !answer.keep_alive);
  require(answer.status == status::bad_request || answer.status == status::payload_too_large ||
          answer.status == status::request_header_fields_too_large);
}

// Whether the request may be served at all: one Host, and one of the server's own (none
// only before HTTP/1.1), and no body coding but chunked.
bool for_this_server(const web::HttpRequest& request, const web::ServerFacts& facts) {
  const std::string_view host = field(request, http::field::host);
  const std::string_view coding = field(request, http::field::transfer_encoding);
  const bool host_known =
      request.count(http::field::host) == 0
          ? request.version() < 11
          : request.count(http::field::host) == 1 && facts.hosts.allows(host, facts.local_address);
  return host_known &&
         (coding.empty() ||
          beast::iequals(beast::string_view(coding.data(), coding.size()), "chunked"));
}

void check(const web::HttpRequest& request, const web::HttpAnswer& answer,
           const web::ServerFacts& facts) {
  const std::string_view target(request.target().data(), request.target().size());
  if (!for_this_server(request, facts)) {
    require(answer.kind == web::HttpAnswer::Kind::respond && !answer.keep_alive);
    require(answer.status == http::status::bad_request ||
            answer.status == http::status::misdirected_request ||
            answer.status == http::status::not_implemented);
    return;
  }
  if (answer.kind == web::HttpAnswer::Kind::session) {
    require(beast::websocket::is_upgrade(request) && target == "/session");
    require(
        !field(request, http::field::host).empty() &&
        web::same_origin(field(request, http::field::origin), field(request, http::field::host)));
    return;
  }
  require(answer.kind == web::HttpAnswer::Kind::respond);
  require(!answer.keep_alive || request.keep_alive());
  require(!answer.head || request.method() == http::verb::head);
  const bool reads = request.method() == http::verb::get || request.method() == http::verb::head;
  if (answer.status == http::status::ok || answer.status == http::status::not_modified) {
    const web::Asset* asset = web::find_asset(target);
    require(reads && asset != nullptr && !answer.etag.empty() && !(facts.full && target == "/"));
    if (answer.status == http::status::not_modified) {
      require(answer.body.empty() && !field(request, http::field::if_none_match).empty());
    } else {
      require(answer.gzip || answer.body == asset->body);
    }
  }
  if (answer.status == http::status::service_unavailable) require(facts.full && target == "/");
  if (answer.status == http::status::method_not_allowed) require(!reads && !answer.allow.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const web::AllowedHosts hosts{8080, {"guide.example.org"}};
  const std::uint8_t state = data[0];
  const web::ServerFacts facts{(state & 1) != 0, 1 + (state >> 4), hosts, "127.0.0.1"};
  // Bytes as they come off a network: one at a time, in small pieces, or all at once.
  const std::size_t read_sizes[] = {1, 7, 64, web::largest_request * 2};
  boost::asio::io_context io;
  beast::test::stream connection(
      io, beast::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  connection.read_size(read_sizes[(state >> 1) & 3]);
  connection.close_remote();
  beast::flat_buffer buffer(web::largest_request);
  for (;;) {
    web::HttpRequestParser parser;
    web::limit_request(parser);
    beast::error_code error;
    http::read(connection, buffer, parser, error);
    if (error) {
      check_unread(web::answer_unread_request(error));
      return 0;
    }
    const web::HttpRequest request = parser.release();
    const web::HttpAnswer answer = web::answer_request(request, facts);
    check(request, answer, facts);
    if (answer.kind != web::HttpAnswer::Kind::respond || !answer.keep_alive) return 0;
  }
}
