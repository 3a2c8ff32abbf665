// Files put in place whole, files read only when they are files, and removal that
// leaves alone what is not a file.
#include "console/files/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "console/files/text_file.h"
#include "support/headless.h"

namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::ScratchDirectory;
using testing_support::write_file;

// Counts direct entries of whatever kind, without going into subfolders, so a new name left behind
// by a replacement shows up as one too many.
std::size_t entries_in(const fs::path& folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
  return count;
}

// Takes a target through the full order of calls: make the new file beside it, write, close, put
// in place. The close comes before the move so that the text buffered by stdio has reached the
// file by then.
void write_whole(const char* target, const std::string& text) {
  const console::Expected<console::NewFile> made = console::create_beside(target);
  ASSERT_TRUE(made) << made.why();
  std::fputs(text.c_str(), made->file);
  std::fclose(made->file);
  EXPECT_TRUE(console::put_in_place(made->name, target, true));
}

TEST(FileSystem, AFileIsPutInPlaceOnlyWhenWholeAndTheNewNameNeverStays) {
  ScratchDirectory dir;
  write_file("report", "old\n");
  const console::Expected<console::NewFile> made = console::create_beside("report");
  ASSERT_TRUE(made) << made.why();
  EXPECT_EQ(fs::path(made->name).parent_path(), fs::path());  // beside it: the same folder
  std::fputs("half", made->file);
  std::fclose(made->file);
  // Passing false says the new file is not whole: the call reports failure, the old text stays,
  // and the new name is removed, which leaves report as the only entry.
  EXPECT_FALSE(console::put_in_place(made->name, "report", false));
  EXPECT_EQ(read_file("report"), "old\n");
  EXPECT_EQ(entries_in("."), 1u);

  write_whole("report", "new\n");
  EXPECT_EQ(read_file("report"), "new\n");
  EXPECT_EQ(entries_in("."), 1u);
}

TEST(FileSystem, AReplacedFileKeepsItsPermissions) {
  ScratchDirectory dir;
  write_file("results.txt", "old\n");
  // Owner read and write only, so a replacement that gained group or other bits would fail the
  // comparison below.
  fs::permissions("results.txt", fs::perms::owner_read | fs::perms::owner_write);
  write_whole("results.txt", "new\n");
  EXPECT_EQ(fs::status("results.txt").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST(FileSystem, ATargetInAnotherFolderGetsItsNewFileThere) {
  ScratchDirectory dir;
  fs::create_directory("out");
  write_whole("out/list", "text\n");
  EXPECT_EQ(read_file("out/list"), "text\n");
  // One entry in out is the list itself, and one here is the folder out, so the new name stayed in
  // neither place.
  EXPECT_EQ(entries_in("out"), 1u);
  EXPECT_EQ(entries_in("."), 1u);
}

TEST(FileSystem, ALinkToAFolderIsReplacedAndTheFolderKeepsItsFiles) {
  ScratchDirectory dir;
  fs::create_directory("folder");
  write_file("folder/kept", "kept\n");
  fs::create_directory_symlink("folder", "report");
  // The link itself has to give way. If it were followed, the new file would land inside folder or
  // the move would fail on a directory.
  write_whole("report", "new\n");
  EXPECT_FALSE(fs::is_symlink("report"));
  EXPECT_EQ(read_file("report"), "new\n");
  EXPECT_EQ(read_file("folder/kept"), "kept\n");
}

TEST(FileSystem, UnfinishedFilesGoWhenTheRunEnds) {
  ScratchDirectory dir;
  const console::Expected<console::NewFile> made = console::create_beside("report");
  ASSERT_TRUE(made) << made.why();
  // Closing does not finish the file: without put_in_place its name stays on disk until
  // remove_unfinished_files takes it.
  std::fclose(made->file);
  EXPECT_TRUE(fs::exists(made->name));
  console::remove_unfinished_files();
  EXPECT_FALSE(fs::exists(made->name));
  EXPECT_EQ(entries_in("."), 0u);
}

TEST(FileSystem, ANewFileThatCannotBeMadeSaysWhy) {
  ScratchDirectory dir;
  const console::Expected<console::NewFile> made = console::create_beside("missing/report");
  ASSERT_FALSE(made);
  EXPECT_EQ(made.why(), std::strerror(ENOENT));
  EXPECT_EQ(entries_in("."), 0u);
}

TEST(FileSystem, OnlyRegularFilesOpenForReading) {
  ScratchDirectory dir;
  write_file("file", "x");
  fs::create_directory("folder");
  ASSERT_EQ(mkfifo("fifo", 0600), 0);  // no writer: an open that waited would hang here
  fs::create_symlink("file", "link");
  for (const char* path : {"folder", "fifo", "/dev/zero", "/dev/null", "missing"}) {
    // A refused path gives a null stream and size 0, the same as a missing one, so a size of 0
    // alone does not tell an empty file from one that cannot be read.
    EXPECT_EQ(console::open_regular_file(path), nullptr) << path;
    EXPECT_EQ(console::regular_file_size(path), 0u) << path;
  }
  for (const char* path : {"file", "link"}) {
    std::FILE* file = console::open_regular_file(path);
    ASSERT_NE(file, nullptr) << path;
    EXPECT_EQ(std::fgetc(file), 'x');
    std::fclose(file);
    // For the link this is the size of the file it leads to, 1 byte, not that of the link, which
    // would be 4 for the stored path "file".
    EXPECT_EQ(console::regular_file_size(path), 1u) << path;
  }
}

TEST(FileSystem, RemovalTakesFilesAndLinksOnly) {
  ScratchDirectory dir;
  write_file("file", "x");
  write_file("target", "kept");
  fs::create_symlink("target", "link");
  fs::create_directory("folder");
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  for (const char* path : {"file", "link", "folder", "fifo", "missing"}) console::remove_file(path);
  // symlink_status looks at the name without following it. A plain exists would also call a link
  // gone when only its target had been removed.
  EXPECT_FALSE(fs::exists(fs::symlink_status("file")));
  EXPECT_FALSE(fs::exists(fs::symlink_status("link")));
  EXPECT_EQ(read_file("target"), "kept");
  EXPECT_TRUE(fs::is_directory("folder"));
  EXPECT_TRUE(fs::is_fifo("fifo"));
}

// A writer that replaces keeps the old file when it goes while an exception unwinds
// (the headless end of a run), and puts the new one in place otherwise.
TEST(FileSystem, AReplacingWriterGoingThroughAnExceptionLeavesTheOldFile) {
  ScratchDirectory dir;
  write_file("report", "old\r\n");
  try {
    console::TextWriter out("report", console::TextWriter::Mode::replace);
    out.write("new\n");
    // The throw destroys out while the stack unwinds, so its text is dropped. The catch sits
    // outside the writer's scope, so the checks after it run once the writer is gone.
    throw console::ProgramExit{0};
  } catch (const console::ProgramExit&) {
  }
  EXPECT_EQ(read_file("report"), "old\r\n");
  EXPECT_EQ(entries_in("."), 1u);
  {
    // Here the scope ends normally, and the destructor alone puts the file in place, with the line
    // feed sent as CR LF.
    console::TextWriter out("report", console::TextWriter::Mode::replace);
    out.write("new\n");
  }
  EXPECT_EQ(read_file("report"), "new\r\n");
}

}  // namespace
