// Reading and answering HTTP requests with Boost.Beast.
#include "web/http_connection.h"

#include <chrono>

#include "web/asset_reply.h"
#include "web/assets.h"
#include "web/door_session.h"
#include "web/server.h"

namespace web {

namespace beast = boost::beast;
namespace http = beast::http;

namespace {

// A browser's request for this page is a few hundred bytes; nothing here takes a body.
constexpr std::size_t header_limit = 8 * 1024;
constexpr std::size_t body_limit = 1024;
// A connection must send a whole request this soon, or it is closed.
constexpr std::chrono::seconds request_time{5};
constexpr std::string_view session_path = "/session";

constexpr std::string_view text_type = "text/plain; charset=utf-8";

}  // namespace

bool same_origin(std::string_view origin, std::string_view host) {
  if (host.empty()) return false;
  for (const std::string_view scheme : {"http://", "https://"}) {
    if (origin.starts_with(scheme) && origin.substr(scheme.size()) == host) return true;
  }
  return false;
}

HttpConnection::HttpConnection(boost::asio::ip::tcp::socket socket, std::shared_ptr<Server> server,
                               Admission::Place place)
    : stream_(std::move(socket)),
      buffer_(header_limit + body_limit),
      server_(std::move(server)),
      place_(std::move(place)) {}

void HttpConnection::start() {
  read();
}

void HttpConnection::read() {
  parser_.emplace();
  parser_->header_limit(header_limit);
  parser_->body_limit(body_limit);
  stream_.expires_after(request_time);
  place_.wait([weak = weak_from_this()] {
    if (const auto self = weak.lock()) self->stream_.close();
  });
  http::async_read(
      stream_, buffer_, *parser_,
      [self = shared_from_this()](beast::error_code error, std::size_t) { self->on_read(error); });
}

void HttpConnection::on_read(beast::error_code error) {
  place_.serve();
  if (error == http::error::header_limit || error == http::error::buffer_overflow) {
    respond(http::status::request_header_fields_too_large, text_type,
            "Request header fields too large\n", false);
  } else if (error == http::error::body_limit) {
    respond(http::status::payload_too_large, text_type, "Payload too large\n", false);
  } else if (error == beast::error::timeout || error == http::error::end_of_stream ||
             error == boost::asio::error::eof || error == boost::asio::error::connection_reset ||
             error == boost::asio::error::operation_aborted) {
    close();
  } else if (error) {
    respond(http::status::bad_request, text_type, "Bad request\n", false);
  } else {
    Request request = parser_->release();
    if (const auto status = refusal(request)) {
      respond(*status, text_type, std::string(http::obsolete_reason(*status)) + "\n", false);
    } else if (beast::websocket::is_upgrade(request)) {
      upgrade(std::move(request));
    } else {
      answer(request);
    }
  }
}

std::optional<http::status> HttpConnection::refusal(const Request& request) const {
  const auto host = request.find(http::field::host);
  if (request.count(http::field::host) > 1) return http::status::bad_request;
  if (host == request.end()) {
    // HTTP/1.0 had no Host; such a request came to this address by its number.
    if (request.version() >= 11) return http::status::bad_request;
  } else {
    beast::error_code error;
    const auto local = stream_.socket().local_endpoint(error).address();
    const std::string address =
        local.is_v6() && local.to_v6().is_v4_mapped()
            ? boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, local.to_v6())
                  .to_string()
            : local.to_string();
    if (error || !server_->allowed_hosts().allows(
                     std::string_view(host->value().data(), host->value().size()), address)) {
      return http::status::misdirected_request;
    }
  }
  // Only chunked is a coding this server reads; a body in any other cannot be found.
  if (const auto coding = request.find(http::field::transfer_encoding); coding != request.end()) {
    if (!beast::iequals(coding->value(), "chunked")) return http::status::not_implemented;
  }
  return std::nullopt;
}

void HttpConnection::answer(const Request& request) {
  const bool head = request.method() == http::verb::head;
  if (request.method() != http::verb::get && !head) {
    response_.set(http::field::allow, "GET, HEAD");
    respond(http::status::method_not_allowed, text_type, "Method not allowed\n", false);
    return;
  }
  const std::string_view target(request.target().data(), request.target().size());
  const Asset* asset = find_asset(target);
  if (asset == nullptr) {
    respond(http::status::not_found, text_type, "Not found\n", request.keep_alive(), head);
  } else if (target == "/" && server_->full()) {
    respond(http::status::service_unavailable, "text/html; charset=utf-8",
            busy_page(server_->settings().nodes), request.keep_alive(), head);
  } else {
    const auto field = [&](http::field name) {
      const auto value = request[name];
      return std::string_view(value.data(), value.size());
    };
    const AssetReply reply =
        reply_for(*asset, field(http::field::accept_encoding), field(http::field::if_none_match));
    // Every visit asks again; a browser that holds the bytes is told only that.
    response_.set(http::field::etag, reply.etag);
    response_.set(http::field::vary, "Accept-Encoding");
    if (reply.gzip) response_.set(http::field::content_encoding, "gzip");
    respond(reply.not_modified ? http::status::not_modified : http::status::ok, asset->content_type,
            reply.not_modified ? std::string() : std::string(reply.body), request.keep_alive(),
            head);
  }
}

void HttpConnection::upgrade(Request request) {
  const auto field = [&](http::field name) {
    const auto value = request[name];
    return std::string_view(value.data(), value.size());
  };
  const std::string_view target(request.target().data(), request.target().size());
  if (target != session_path) {
    respond(http::status::not_found, text_type, "Not found\n", false);
  } else if (!same_origin(field(http::field::origin), field(http::field::host))) {
    respond(http::status::forbidden, text_type, "Forbidden: not this page's own origin\n", false);
  } else {
    stream_.expires_never();
    const auto node = server_->take_node();
    std::make_shared<DoorSession>(std::move(stream_), server_, std::move(place_), node)
        ->start(std::move(request));
  }
}

void HttpConnection::respond(http::status status, std::string_view type, std::string body,
                             bool keep_alive, bool head) {
  response_.result(status);
  response_.version(11);
  response_.set(http::field::server, "kestriad");
  response_.set(http::field::content_type, beast::string_view(type.data(), type.size()));
  response_.set(http::field::cache_control, "no-cache");
  response_.set("X-Content-Type-Options", "nosniff");
  response_.set("Referrer-Policy", "no-referrer");
  // xterm.js sets the styles of its own elements, so inline styles are allowed; nothing
  // else comes from anywhere but this server, and no other site may frame the page.
  response_.set("Content-Security-Policy",
                "default-src 'self'; style-src 'self' 'unsafe-inline'; frame-ancestors 'none'");
  response_.keep_alive(keep_alive);
  const std::size_t length = body.size();
  response_.body() = head ? std::string() : std::move(body);
  // A 304 has no body, and says nothing of the length of the one it stands for.
  if (status != http::status::not_modified) response_.content_length(length);
  http::async_write(stream_, response_,
                    [self = shared_from_this(), keep_alive](beast::error_code error, std::size_t) {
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
