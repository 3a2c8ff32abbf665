// Reading and answering HTTP requests with Boost.Beast.
#include "web/http_connection.h"

#include <chrono>

#include "web/door_session.h"
#include "web/http_answer.h"
#include "web/server.h"

namespace web {

namespace beast = boost::beast;
namespace http = beast::http;

namespace {

// A connection must send a whole request this soon, or it is closed.
constexpr std::chrono::seconds request_time{5};

}  // namespace

// The cap on buffer_ makes a read that needs more than largest_request bytes fail instead of
// growing memory.
HttpConnection::HttpConnection(boost::asio::ip::tcp::socket socket, std::shared_ptr<Server> server,
                               Admission::Place place)
    : stream_(std::move(socket)),
      buffer_(largest_request),
      server_(std::move(server)),
      place_(std::move(place)) {}

// Separate from the constructor because read calls shared_from_this, which needs a shared_ptr to
// own the connection already.
void HttpConnection::start() {
  read();
}

void HttpConnection::read() {
  // A Beast parser takes one message only, so each request gets a new one; buffer_ is kept, since
  // it may already hold the start of the next request.
  parser_.emplace();
  limit_request(*parser_);
  stream_.expires_after(request_time);
  // The callback holds the connection weakly, so that waiting does not itself keep it alive.
  // Closing the stream ends the pending read with an error, which then comes to on_read.
  place_.wait([weak = weak_from_this()] {
    if (const auto self = weak.lock()) self->stream_.close();
  });
  http::async_read(
      stream_, buffer_, *parser_,
      [self = shared_from_this()](beast::error_code error, std::size_t) { self->on_read(error); });
}

void HttpConnection::on_read(beast::error_code error) {
  place_.serve();
  if (error) {
    respond(answer_unread_request(error));
    return;
  }
  HttpRequest request = parser_->release();
  const std::string address = local_address();
  HttpAnswer answer = answer_request(
      request, {server_->full(), server_->settings().nodes, server_->allowed_hosts(), address});
  if (answer.kind != HttpAnswer::Kind::session) {
    respond(std::move(answer));
    return;
  }
  // The stream moves on to the session; without this, the deadline set for reading the request
  // would go with it.
  stream_.expires_never();
  // full() only informed the answer; the node is taken here and may be none, in which case the
  // session still starts, to tell the tab so.
  const auto node = server_->take_node();
  std::make_shared<DoorSession>(std::move(stream_), server_, std::move(place_), node)
      ->start(std::move(request));
}

std::string HttpConnection::local_address() const {
  beast::error_code error;
  const auto local = stream_.socket().local_endpoint(error).address();
  if (error) return {};
  return local.is_v6() && local.to_v6().is_v4_mapped()
             ? boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, local.to_v6())
                   .to_string()
             : local.to_string();
}

void HttpConnection::respond(HttpAnswer answer) {
  if (answer.kind == HttpAnswer::Kind::close) {
    close();
    return;
  }
  const bool keep_alive = answer.keep_alive;
  response_.result(answer.status);
  response_.version(11);
  response_.set(http::field::server, "kestriad");
  response_.set(http::field::content_type,
                beast::string_view(answer.content_type.data(), answer.content_type.size()));
  if (!answer.allow.empty()) {
    response_.set(http::field::allow, beast::string_view(answer.allow.data(), answer.allow.size()));
  }
  if (!answer.etag.empty()) {
    response_.set(http::field::etag, answer.etag);
    response_.set(http::field::vary, "Accept-Encoding");
  }
  if (answer.gzip) response_.set(http::field::content_encoding, "gzip");
  response_.set(http::field::cache_control, "no-cache");
  response_.set("X-Content-Type-Options", "nosniff");
  response_.set("Referrer-Policy", "no-referrer");
  // xterm.js sets the styles of its own elements, so inline styles are allowed; nothing
  // else comes from anywhere but this server, and no other site may frame the page.
  response_.set("Content-Security-Policy",
                "default-src 'self'; style-src 'self' 'unsafe-inline'; frame-ancestors 'none'");
  response_.keep_alive(keep_alive);
  // Counted before the body is moved or dropped, so a HEAD answer states the length of the body it
  // leaves out.
  const std::size_t length = answer.body.size();
  response_.body() = answer.head ? std::string() : std::move(answer.body);
  // A 304 has no body, and says nothing of the length of the one it stands for.
  if (answer.status != http::status::not_modified) response_.content_length(length);
  http::async_write(stream_, response_,
                    [self = shared_from_this(), keep_alive](beast::error_code error, std::size_t) {
                      // The write uses response_ until it completes, so it is cleared only now.
                      // Clearing also keeps this answer's Allow, ETag or Content-Encoding out of
                      // the next one, as respond sets those only when needed.
                      self->response_ = {};
                      if (!error && keep_alive) {
                        self->read();
                      } else {
                        self->close();
                      }
                    });
}

void HttpConnection::close() {
  beast::error_code ignored;
  stream_.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
  stream_.close();
}

}  // namespace web
