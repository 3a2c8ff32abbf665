// Arbitrary bytes as the article data file through extraction and the index loader:
// never a crash, at most 20 titles each ending inside its slot, and temp.002 no more
// than the file's bytes with every line feed doubled.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "console/backends/headless_backend.h"
#include "console/console.h"
#include "features/articles/sections.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::enter_scratch_directory("fuzz-sections");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::write_input("KESTRIAD.DAT", data, size);

  fuzz_support::HeadlessConsole headless;
  // The first bytes, up to a line end, serve as a key as well as the usual ones.
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string own_key = text.substr(0, std::min<std::size_t>(text.find('\n'), 17));
  for (const std::string& key : {own_key, std::string("1"), std::string("COMPLETE")}) {
    if (!articles::extract_section(key.c_str()).written) std::abort();
    if (std::filesystem::file_size("temp.002") > 2 * size) std::abort();
  }
  if (articles::load_article_index().fatal()) std::abort();
  if (articles::article_count < 0 || articles::article_count > articles::max_article_titles) {
    std::abort();
  }
  for (const auto& slot : articles::article_titles) {
    if (std::memchr(slot, 0, sizeof slot) == nullptr) std::abort();
  }
  return 0;
}
