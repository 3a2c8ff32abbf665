// Test support implementation.
#include "headless.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace testing_support {

HeadlessTest::HeadlessTest() {
  console::reset_console();
  console::install_backend(&keys);
}

HeadlessTest::~HeadlessTest() {
  // `keys` is destroyed only after this body ends, so the console drops its pointer while the
  // backend still exists.
  console::install_backend(nullptr);
}

std::string cell_text(int column, int row, int length) {
  std::string text;
  // Stops at the right edge, so the text can be shorter than asked: column 78 with length 5 gives
  // three bytes, from columns 78 to 80.
  for (int col = column; col < column + length && col <= console::screen_columns; ++col) {
    text += static_cast<char>(console::screen().at(col, row).glyph);
  }
  return text;
}

std::string row_text(int row) {
  return cell_text(1, row, console::screen_columns);
}

std::string row_trimmed(int row) {
  std::string text = row_text(row);
  // On an all-blank row the search gives npos, and npos + 1 wraps to 0, so the whole text is
  // erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

int fg_at(int column, int row) {
  return console::foreground_of(console::screen().at(column, row).attribute);
}

int bg_at(int column, int row) {
  return console::background_of(console::screen().at(column, row).attribute);
}

ScratchDirectory::ScratchDirectory() : previous_(std::filesystem::current_path()) {
  std::string pattern = (std::filesystem::temp_directory_path() / "kestriad-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so `pattern` then holds the real folder name.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  std::filesystem::current_path(path_);
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  // Leaves the folder before deleting it; the error_code overloads report failures without
  // throwing from the destructor.
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as an empty string.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace testing_support
