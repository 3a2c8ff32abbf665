// Routing and refusing HTTP requests.
#include "web/http_answer.h"

#include <boost/asio/error.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <optional>

#include "web/asset_reply.h"
#include "web/assets.h"

namespace web {

namespace beast = boost::beast;
namespace http = beast::http;

namespace {

// Turns one HTTP request, or the error that stopped its reading, into an HttpAnswer value; nothing
// here touches a socket. answer_request first puts the request through refusal, then parts
// WebSocket upgrades from plain GET and HEAD, and last looks the target up among the assets. No
// state is kept between calls, so the caller passes fresh ServerFacts each time and acts on the
// kind it gets back.
constexpr std::string_view session_path = "/session";
constexpr std::string_view text_type = "text/plain; charset=utf-8";

// The type is kept as a view, so its text must outlive the answer.
HttpAnswer response(http::status status, std::string_view type, std::string body) {
  HttpAnswer answer;
  answer.status = status;
  answer.content_type = type;
  answer.body = std::move(body);
  return answer;
}

HttpAnswer text(http::status status, std::string body) {
  return response(status, text_type, std::move(body));
}

HttpAnswer only(HttpAnswer::Kind kind) {
  HttpAnswer answer;
  answer.kind = kind;
  return answer;
}

// An absent field gives an empty view; a present one points into the request and must not outlive
// it.
std::string_view field(const HttpRequest& request, http::field name) {
  const auto value = request[name];
  return {value.data(), value.size()};
}

// Why a request is not for this server, as the status to answer with; none when it is.
std::optional<http::status> refusal(const HttpRequest& request, const ServerFacts& facts) {
  const auto host = request.find(http::field::host);
  if (request.count(http::field::host) > 1) return http::status::bad_request;
  if (host == request.end()) {
    // HTTP/1.0 had no Host; such a request came to this address by its number.
    if (request.version() >= 11) return http::status::bad_request;
  } else if (facts.local_address.empty() ||
             !facts.hosts.allows(std::string_view(host->value().data(), host->value().size()),
                                 facts.local_address)) {
    // With an unknown local address, any request that carries a Host ends here, since there is
    // nothing to check the name against.
    return http::status::misdirected_request;
  }
  // Only chunked is a coding this server reads; a body in any other cannot be found.
  if (const auto coding = request.find(http::field::transfer_encoding); coding != request.end()) {
    if (!beast::iequals(coding->value(), "chunked")) return http::status::not_implemented;
  }
  return std::nullopt;
}

HttpAnswer answer_upgrade(const HttpRequest& request) {
  const std::string_view target(request.target().data(), request.target().size());
  // The whole target is compared, so /session?x=1 is not found.
  if (target != session_path) return text(http::status::not_found, "Not found\n");
  if (!same_origin(field(request, http::field::origin), field(request, http::field::host))) {
    return text(http::status::forbidden, "Forbidden: not this page's own origin\n");
  }
  return only(HttpAnswer::Kind::session);
}

}  // namespace

void limit_request(HttpRequestParser& parser) {
  parser.header_limit(request_header_limit);
  parser.body_limit(request_body_limit);
}

bool same_origin(std::string_view origin, std::string_view host) {
  if (host.empty()) return false;
  for (const std::string_view scheme : {"http://", "https://"}) {
    if (origin.starts_with(scheme) && origin.substr(scheme.size()) == host) return true;
  }
  return false;
}

HttpAnswer answer_unread_request(beast::error_code error) {
  // The connection's buffer has a cap of its own, so an oversized request may show as
  // buffer_overflow instead of the parser's limit.
  if (error == http::error::header_limit || error == http::error::buffer_overflow) {
    return text(http::status::request_header_fields_too_large, "Request header fields too large\n");
  }
  if (error == http::error::body_limit)
    return text(http::status::payload_too_large, "Payload too large\n");
  // The peer is gone or too slow, or the read was cancelled, so no response is written.
  if (error == beast::error::timeout || error == http::error::end_of_stream ||
      error == boost::asio::error::eof || error == boost::asio::error::connection_reset ||
      error == boost::asio::error::operation_aborted) {
    return only(HttpAnswer::Kind::close);
  }
  return text(http::status::bad_request, "Bad request\n");
}

HttpAnswer answer_request(const HttpRequest& request, const ServerFacts& facts) {
  if (const auto status = refusal(request, facts)) {
    return text(*status, std::string(http::obsolete_reason(*status)) + "\n");
  }
  // Comes after refusal, so a Host has been checked before same_origin compares the Origin with
  // it.
  if (beast::websocket::is_upgrade(request)) return answer_upgrade(request);
  const bool head = request.method() == http::verb::head;
  if (request.method() != http::verb::get && !head) {
    HttpAnswer refusal = text(http::status::method_not_allowed, "Method not allowed\n");
    refusal.allow = "GET, HEAD";
    return refusal;
  }
  const std::string_view target(request.target().data(), request.target().size());
  const Asset* asset = find_asset(target);
  HttpAnswer answer;
  if (asset == nullptr) {
    answer = text(http::status::not_found, "Not found\n");
  } else if (target == "/" && facts.full) {
    answer = response(http::status::service_unavailable, "text/html; charset=utf-8",
                      busy_page(facts.nodes));
  } else {
    const AssetReply reply = reply_for(*asset, field(request, http::field::accept_encoding),
                                       field(request, http::field::if_none_match));
    // Every visit asks again; a browser that holds the bytes is told only that.
    answer =
        response(reply.not_modified ? http::status::not_modified : http::status::ok,
                 asset->content_type, reply.not_modified ? std::string() : std::string(reply.body));
    answer.etag = reply.etag;
    answer.gzip = reply.gzip;
  }
  // The returns above leave keep_alive false, so a refusal or a 405 ends the connection; a 404 or
  // the busy page may keep it.
  answer.keep_alive = request.keep_alive();
  answer.head = head;
  return answer;
}

}  // namespace web
