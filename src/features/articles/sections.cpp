// The two readers of sections: extraction of one body into temp.002, and the article
// index. Both scan the data file from its top in pieces, as the program always has, and
// hold no table of where sections stand.
#include "features/articles/sections.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "console/commands.h"
#include "console/files/file_system.h"
#include "features/articles/data_file.h"

namespace articles {

char article_titles[max_article_titles][article_title_slot] = {};
std::int16_t article_count = 0;

bool find_section(console::TextReader& data, std::string_view key) {
  std::string pattern(start_marker);
  pattern += key;
  return data.pass_piece_holding(pattern, data_piece_limit);
}

bool read_section_body(console::TextReader& data, std::string_view end,
                       const console::TextReader::RunSink& sink) {
  return data.pass_piece_holding(end, data_piece_limit, sink);
}

Extraction extract_section(const char* key) {
  console::TextReader data(data_file_path(data_file_name).c_str());
  if (!data.is_open()) return {cannot_load};
  // Written even when nothing will be copied, so no earlier article survives in it.
  console::TextWriter scratch(scratch_file_name, console::TextWriter::Mode::replace);
  if (find_section(data, key)) {
    read_section_body(data, end_marker, [&](std::string_view piece) { scratch.write(piece); });
  }
  if (scratch.close()) return {{}, true};
  // One that could not be replaced (a full disk, a folder that cannot be written) is no
  // article of this choice: it goes where it can, and is never shown.
  console::remove_file(scratch_file_name);
  return {};
}

DataFileStatus type_section(const char* key) {
  const Extraction extraction = extract_section(key);
  if (extraction.written) console::run_command(std::string("type ") + scratch_file_name);
  return extraction.status;
}

void reset_article_index() {
  std::memset(article_titles, 0, sizeof article_titles);
  article_count = 0;
}

DataFileStatus load_article_index() {
  console::TextReader data(data_file_path(data_file_name).c_str());
  if (!data.is_open()) return cannot_load;
  read_article_index(data);
  return {};
}

void read_article_index(console::TextReader& data) {
  reset_article_index();
  if (!find_section(data, index_key)) return;
  // The body is read piece by piece, up to the first that holds the end marker. A title
  // is a line: the pieces after the first of an over-long line are not titles of their
  // own. Titles beyond the twentieth have no slot and are passed over; a longer title
  // keeps its first 28 characters and gets its line end back.
  bool line_start = true;
  for (std::string_view piece; !(piece = data.next_piece(data_piece_limit)).empty();) {
    if (piece.find(index_end_marker) != std::string_view::npos) return;
    const bool continues = !line_start;
    line_start = piece.back() == '\n';
    if (continues || article_count >= max_article_titles) continue;
    std::string title(piece.substr(0, piece.size() - (line_start ? 1 : 0)));
    const bool cut = title.size() > title_limit;
    if (cut) title.resize(title_limit);
    if (line_start || cut) title += '\n';
    char* slot = article_titles[article_count++];
    title.copy(slot, title.size());
    slot[title.size()] = '\0';
  }
}

}  // namespace articles
