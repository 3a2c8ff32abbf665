// Arbitrary bytes as the article data file through the section readers, in memory:
// never a crash, a body never more than the file's bytes, at most 20 titles each ending
// inside its slot, a lookup that finds a section only where its pattern stands, and a
// lookup and a body, taken in bulk, that are those of the pieces read one by one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "console/files/text_file.h"
#include "features/articles/sections.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  fuzz_support::HeadlessConsole headless;
  // The first bytes, up to a line end, serve as a key as well as the usual ones.
  const std::string own_key(bytes.substr(0, std::min<std::size_t>(bytes.find('\n'), 17)));
  // The stream as the readers see it.
  std::string cooked(bytes.substr(0, bytes.find('\x1a')));
  std::erase(cooked, '\r');
  for (const std::string& key : {own_key, std::string("1"), std::string("COMPLETE")}) {
    console::TextReader stream(console::TextReader::InMemory{}, bytes);
    const bool found = articles::find_section(stream, key);
    if (found && cooked.find(std::string(articles::start_marker) + key) == std::string::npos) {
      std::abort();
    }
    std::string body;
    bool ended = false;
    if (found) {
      ended = articles::read_section_body(stream, articles::end_marker,
                                          [&](std::string_view run) { body += run; });
    }
    if (body.size() > size) std::abort();
    // The same, a piece at a time.
    console::TextReader pieces(console::TextReader::InMemory{}, bytes);
    const std::string pattern = std::string(articles::start_marker) + key;
    bool piece_found = false;
    for (std::string_view piece;
         !piece_found && !(piece = pieces.next_piece(articles::data_piece_limit)).empty();) {
      piece_found = piece.find(pattern) != std::string_view::npos;
    }
    std::string piece_body;
    bool piece_ended = false;
    for (std::string_view piece;
         piece_found && !piece_ended &&
         !(piece = pieces.next_piece(articles::data_piece_limit)).empty();) {
      piece_ended = piece.find(articles::end_marker) != std::string_view::npos;
      if (!piece_ended) piece_body += piece;
    }
    if (found != piece_found || body != piece_body || ended != piece_ended) std::abort();
  }
  console::TextReader stream(console::TextReader::InMemory{}, bytes);
  articles::read_article_index(stream);
  if (articles::article_count < 0 || articles::article_count > articles::max_article_titles) {
    std::abort();
  }
  for (const auto& slot : articles::article_titles) {
    if (std::memchr(slot, 0, sizeof slot) == nullptr) std::abort();
  }
  return 0;
}
