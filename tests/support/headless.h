// Test support: a headless console for in-process screen tests, readers of the screen
// model, and a scratch directory that a test works in.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "console/backends/headless_backend.h"
#include "console/console.h"

namespace testing_support {

// Installs a fresh headless backend over a reset console for each test.
class HeadlessTest : public ::testing::Test {
 protected:
  HeadlessTest();
  ~HeadlessTest() override;
  console::HeadlessBackend keys;  // named for what tests mostly do with it
};

// The 80 glyph bytes of a screen row (code page 437), or a slice of it.
std::string row_text(int row);
std::string cell_text(int column, int row, int length);
// The row with trailing blanks removed.
std::string row_trimmed(int row);
int fg_at(int column, int row);
int bg_at(int column, int row);

// A fresh directory under the system's temporary folder that the test runs in; the
// previous working directory comes back, and the folder goes, at the end of the scope.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

// Whole-file helpers for fixtures and checks.
void write_file(const std::filesystem::path& path, const std::string& bytes);
std::string read_file(const std::filesystem::path& path);

}  // namespace testing_support
