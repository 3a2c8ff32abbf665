// Extraction of one section into temp.002 and the article index: the lookup rule, the
// 98-character pieces, the end markers, the slots, and files that end too early.
#include "features/articles/sections.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/base/format.h"
#include "console/console.h"
#include "features/articles/pager.h"
#include "support/headless.h"

namespace {

using testing_support::read_file;
using testing_support::row_trimmed;
using testing_support::ScratchDirectory;
using testing_support::write_file;

// Writes small data files into a scratch folder, runs the section readers on them and compares
// what they leave behind: temp.002 for an extracted section, the global title slots and count for
// the index. Two tables hold the ordinary cases; the tests after them cover files that are
// missing, blocked or write-protected. The permission tests run their check in a child process and
// learn the result from its exit status alone. A status that is not fatal becomes nullopt here, so
// one comparison tells going on from any exit status. The index outlives a test, hence the reset
// in the destructor.
class Sections : public testing_support::HeadlessTest {
 protected:
  ~Sections() override { articles::reset_article_index(); }
  // The exit status a reader asks the run to end with, or nothing when it may go on.
  static std::optional<int> status_of(const articles::DataFileStatus& status) {
    if (!status.fatal()) return std::nullopt;
    return status.exit_status();
  }
  static std::optional<int> status_of(const articles::Extraction& extraction) {
    return status_of(extraction.status);
  }
  // Reads only the first article_count slots, each as text up to its zero byte; what lies behind
  // that byte is left to the test that loads twice.
  static std::vector<std::string> titles() {
    std::vector<std::string> list;
    for (int i = 0; i < articles::article_count; ++i) {
      list.emplace_back(console::field_text(articles::article_titles[i]));
    }
    return list;
  }
  ScratchDirectory dir;
};

struct ExtractCase {
  const char* name;
  std::string data;
  const char* key;
  std::string copied;  // temp.002 as stored, CR LF line ends
};

const std::string long_line = std::string(150, 'w');

// A body line is stored as read, with CR LF for its LF; a last line without a line end gets none,
// so "two" at the end of the file stays "two". The 150 w's and their LF pass through as pieces of
// 98 and 53 characters and must come out as one line. The row with NUL bytes gives its lengths, 16
// in and 6 out, because a bare literal would stop at the NUL.
const ExtractCase extract_cases[] = {
    {"body only, CR LF in temp.002", "0\n@!COMPLETE\none\ntwo\n@END\nafter\n", "COMPLETE",
     "one\r\ntwo\r\n"},
    {"text around the start marker", "0\nsee @!COMPLETE here\nbody\n@END\n", "COMPLETE",
     "body\r\n"},
    {"the first matching start line wins: 1 finds 10", "0\n@!10\nten\n@END\n@!1\none\n@END\n", "1",
     "ten\r\n"},
    {"only the first section of a repeated key", "0\n@!A\nfirst\n@END\n@!A\nsecond\n@END\n", "A",
     "first\r\n"},
    {"@END anywhere in a line ends the body", "0\n@!A\nkept\nnot kept @END either\nlost\n@END\n",
     "A", "kept\r\n"},
    {"a key in no start line", "0\n@!A\nbody\n@END\n", "B", ""},
    {"the key is case-sensitive", "0\n@!complete\nbody\n@END\n", "COMPLETE", ""},
    {"a line of 150 characters arrives whole", "0\n@!A\n" + long_line + "\n@END\n", "A",
     long_line + "\r\n"},
    // 97 x's and "@" fill a piece; "END" starts the next, so neither holds the marker.
    {"an end marker split between pieces is body",
     "0\n@!A\n" + std::string(97, 'x') + "@END\n@END\n", "A", std::string(97, 'x') + "@END\r\n"},
    {"no end line: the body runs to the end", "0\n@!A\none\ntwo", "A", "one\r\ntwo"},
    {"a Ctrl-Z ends the file", "0\n@!A\none\n\x1atwo\n@END\n", "A", "one\r\n"},
    {"CR bytes are dropped on the way in", "0\r\n@!A\r\non\re\r\n@END\r\n", "A", "one\r\n"},
    {"NUL and bytes over 127 are copied", std::string("0\n@!A\n\x00\xb0\xdb\xff\n@END\n", 16), "A",
     std::string("\x00\xb0\xdb\xff\r\n", 6)},
    {"a start line that is the last line", "0\n@!A", "A", ""},
    {"an empty file", "", "A", ""},
};

TEST_F(Sections, ExtractionCases) {
  for (const ExtractCase& c : extract_cases) {
    SCOPED_TRACE(c.name);
    write_file("KESTRIAD.DAT", c.data);
    // Old text is put there for each case, so an empty result proves that temp.002 was emptied,
    // even when the key is not found.
    write_file("temp.002", "an earlier article\r\n");
    EXPECT_EQ(status_of(articles::extract_section(c.key)), std::nullopt);
    EXPECT_EQ(read_file("temp.002"), c.copied);
  }
}

TEST_F(Sections, AMissingDataFileEndsTheRunAndLeavesTempAlone) {
  write_file("temp.002", "kept\r\n");
  // Lambdas that capture nothing convert to the plain function pointer of the table, which lets
  // readers with different results share one loop.
  const std::pair<const char*, articles::DataFileStatus (*)()> readers[] = {
      {"extract", [] { return articles::extract_section("COMPLETE").status; }},
      {"type", [] { return articles::type_section("COMPLETE"); }},
      {"page", [] { return articles::page_section("COMPLETE"); }},
      {"index", articles::load_article_index},
  };
  for (const auto& [name, reader] : readers) {
    SCOPED_TRACE(name);
    console::reset_console();
    const articles::DataFileStatus status = reader();
    EXPECT_TRUE(status.fatal());
    EXPECT_EQ(status.exit_status(), 1);
    EXPECT_EQ(status.message(), "Error loading KESTRIAD.DAT\n\r");
    // The reader says nothing and draws nothing: the program layer ends the run.
    EXPECT_EQ(row_trimmed(1), "");
    // The old copy survives, so a missing data file must be noticed before temp.002 is touched.
    // With a data file but no such key, the copy is emptied instead.
    EXPECT_EQ(read_file("temp.002"), "kept\r\n");
  }
}

TEST_F(Sections, ATempFileThatCannotBeCreatedIsPassedOver) {
  write_file("KESTRIAD.DAT", "0\n@!A\nbody\n@END\n");
  // A directory cannot be opened for writing, and the one inside it keeps a plain remove from
  // clearing the name. The run may still go on, with written false to tell the caller that there
  // is no copy to show.
  std::filesystem::create_directories("temp.002/inside");
  const articles::Extraction extraction = articles::extract_section("A");
  EXPECT_EQ(status_of(extraction), std::nullopt);
  EXPECT_FALSE(extraction.written);
  EXPECT_TRUE(std::filesystem::is_directory("temp.002/inside"));
}

// Runs check in a child process as an ordinary user, since root may write anything:
// as root the child becomes the user "nobody", who is given the scratch folder first.
// Gives the child's exit status, or nothing when there is no such user to become.
std::optional<int> as_ordinary_user(const std::function<int()>& check) {
  constexpr uid_t nobody = 65534;
  // Set aside as the child's sign that it could not change user, so no check may return it.
  constexpr int no_user = 77;
  const bool root = geteuid() == 0;
  if (root) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
      // lchown changes a symbolic link itself and not what it points to, so nothing outside the
      // folder changes owner.
      if (lchown(entry.path().c_str(), nobody, nobody) != 0) return std::nullopt;
    }
    if (chown(".", nobody, nobody) != 0) return std::nullopt;
  }
  const pid_t child = fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    // The group goes first: once the user is no longer root, the process may not change its group.
    if (root && (setgid(nobody) != 0 || setuid(nobody) != 0)) _exit(no_user);
    // _exit skips the exit handlers and stdio buffers copied from the parent, which would
    // otherwise run or be written twice.
    _exit(check());
  }
  int status = 0;
  // An exit status lies between 0 and 255, so -1 matches no expected value: a child killed by a
  // signal fails the test and is not taken for a skip.
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  if (WEXITSTATUS(status) == no_user) return std::nullopt;
  return WEXITSTATUS(status);
}

TEST_F(Sections, AWriteProtectedTempFileLeavesNoEarlierArticle) {
  write_file("KESTRIAD.DAT", "0\n@!A\nbody\n@END\n");
  write_file("temp.002", "an earlier article\r\n");
  std::filesystem::permissions("temp.002", std::filesystem::perms::owner_read);
  // A failed EXPECT in the child would not reach the parent's results, so the check answers
  // through its exit status, 0 for good.
  const std::optional<int> status = as_ordinary_user(
      [] { return status_of(articles::extract_section("A")) == std::nullopt ? 0 : 1; });
  if (!status) GTEST_SKIP() << "no ordinary user to run the check as";
  EXPECT_EQ(status, 0);
  // The file is read-only but its folder is writable, so the name can still be removed. Left in
  // place, the earlier article could pass for section A.
  EXPECT_FALSE(std::filesystem::exists("temp.002"));
}

// Looks row by row, so text broken across two rows is not found.
bool screen_shows(std::string_view text) {
  for (int row = 1; row <= console::screen_rows; ++row) {
    if (testing_support::row_text(row).find(text) != std::string::npos) return true;
  }
  return false;
}

// What a run in a folder it cannot write found (see below).
enum StaleCheck { shown_nothing, extraction_claimed, typed_stale, paged_stale, folder_missing };

// Runs in the child, so the chdir leaves the parent in the scratch folder. The steps go from
// extracting to typing to paging, and the first that goes wrong names the result.
int check_stale_folder() {
  if (chdir("locked") != 0) return folder_missing;
  if (articles::extract_section("A").written) return extraction_claimed;
  console::reset_console();
  if (articles::type_section("A").fatal()) return extraction_claimed;
  if (screen_shows("earlier")) return typed_stale;
  try {
    // No key scripted: the wait ends the run on its page.
    if (articles::page_section("A").fatal()) return extraction_claimed;
  } catch (const console::ScriptEnded&) {
  }
  // Reached whether page_section returned or its wait for a key threw; the screen is judged as it
  // was left. Row 1 must be empty as well, so other text at the top of the page counts as a
  // failure too.
  if (screen_shows("earlier") || testing_support::row_trimmed(1) != "") return paged_stale;
  return shown_nothing;
}

// A folder that cannot be written keeps the temp.002 an earlier run left there, but it
// is never shown as the chosen section.
TEST_F(Sections, AStaleTempFileInAFolderThatCannotBeWrittenIsNeverShown) {
  namespace fs = std::filesystem;
  fs::permissions(dir.path(),
                  fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::create_directory("locked");
  write_file("locked/KESTRIAD.DAT", "0\n@!A\nbody\n@END\n");
  write_file("locked/temp.002", "an earlier article\r\n");
  // Comes after both files are written, since an ordinary user could no longer create them. The
  // mode blocks adding and removing names in the folder but does not change the mode of temp.002
  // itself.
  fs::permissions("locked", fs::perms::owner_read | fs::perms::owner_exec);
  const std::optional<int> status = as_ordinary_user(check_stale_folder);
  if (!status) GTEST_SKIP() << "no ordinary user to run the check as";
  EXPECT_EQ(status, shown_nothing);
  EXPECT_EQ(read_file("locked/temp.002"), "an earlier article\r\n");
  // Without write permission on the folder, an ordinary owner could not delete the files in it.
  fs::permissions("locked", fs::perms::owner_all);
}

struct IndexCase {
  const char* name;
  std::string data;
  std::vector<std::string> titles;  // as the slots hold them
};

// Makes the lines of the data file, and numbered_slots the slots expected from them. Given 23
// lines, the index must equal numbered_slots(20): the first twenty are kept, not the last.
std::string numbered_titles(int count) {
  std::string lines;
  for (int k = 1; k <= count; ++k) lines += "Title " + std::to_string(k) + "\n";
  return lines;
}

std::vector<std::string> numbered_slots(int count) {
  std::vector<std::string> slots;
  for (int k = 1; k <= count; ++k) slots.push_back("Title " + std::to_string(k) + "\n");
  return slots;
}

const std::string title_28 = "Twenty-eight characters, yes";

// Only a line with } ends the index; @END does not, and without a } it becomes a title itself. A
// full slot holds 28 characters, the line end and a zero byte, 30 bytes in all. What is cut from a
// long line is dropped and does not start another title: after the 150 t's comes "Next". The row
// with a NUL is 22 bytes long, and its title reads back as the one byte before the NUL.
const IndexCase index_cases[] = {
    {"titles up to the } line",
     "0\n@!1\nx\n@END\n@!ROVEN_SETUP\nModems\nDoors\n}\n@END\n",
     {"Modems\n", "Doors\n"}},
    {"marker with text around it", "0\nindex @!ROVEN_SETUP here\nOnly\n}\n@END\n", {"Only\n"}},
    {"the } line right after the start line", "0\n@!ROVEN_SETUP\n}\n@END\n", {}},
    {"no index section", "0\n@!COMPLETE\nbody\n@END\n", {}},
    {"} anywhere in a line ends the index",
     "0\n@!ROVEN_SETUP\nOne\nTwo {x}\nThree\n@END\n",
     {"One\n"}},
    {"a title of 28 characters fills its slot",
     "0\n@!ROVEN_SETUP\n" + title_28 + "\n}\n",
     {title_28 + "\n"}},
    {"a longer title is cut to 28 and keeps its line end",
     "0\n@!ROVEN_SETUP\n" + title_28 + "!!!\n}\n",
     {title_28 + "\n"}},
    {"a title of 150 characters is one title",
     "0\n@!ROVEN_SETUP\n" + std::string(150, 't') + "\nNext\n}\n",
     {std::string(28, 't') + "\n", "Next\n"}},
    {"twenty titles", "0\n@!ROVEN_SETUP\n" + numbered_titles(20) + "}\n", numbered_slots(20)},
    {"titles beyond the twentieth are passed over",
     "0\n@!ROVEN_SETUP\n" + numbered_titles(23) + "}\n", numbered_slots(20)},
    {"no } line: the end line and what follows are titles",
     "0\n@!ROVEN_SETUP\nOne\n@END\n@!1\n",
     {"One\n", "@END\n", "@!1\n"}},
    {"a last title without its line end", "0\n@!ROVEN_SETUP\nOne\nTwo", {"One\n", "Two"}},
    {"NUL and high bytes in a title",
     std::string("0\n@!ROVEN_SETUP\n\xaf\x00z\n}\n", 22),
     {"\xaf"}},
    {"an empty file", "", {}},
};

TEST_F(Sections, IndexCases) {
  for (const IndexCase& c : index_cases) {
    SCOPED_TRACE(c.name);
    write_file("KESTRIAD.DAT", c.data);
    // A file that is empty or has no index section is no error: the run goes on with no titles.
    // The cases share the global slots, so each load also has to replace the titles of the row
    // before.
    EXPECT_EQ(status_of(articles::load_article_index()), std::nullopt);
    EXPECT_EQ(titles(), c.titles);
  }
}

// Every byte of every slot is checked, so that no piece of a longer earlier title
// survives behind a shorter one's zero byte.
TEST_F(Sections, LoadingAgainForgetsTheEarlierIndex) {
  // Takes the whole slot by its length, zero bytes included, where titles() would stop at the
  // first.
  const auto slot = [](int i) {
    return std::string(articles::article_titles[i], articles::article_title_slot);
  };
  const auto padded = [](const std::string& title) {
    // The title must fit its slot, or the unsigned subtraction would wrap to a huge count.
    return title + std::string(articles::article_title_slot - title.size(), '\0');
  };
  write_file("KESTRIAD.DAT", "0\n@!ROVEN_SETUP\nThe first title, long\nTwo\nThree\n}\n");
  ASSERT_EQ(status_of(articles::load_article_index()), std::nullopt);
  ASSERT_EQ(articles::article_count, 3);
  EXPECT_EQ(slot(0), padded("The first title, long\n"));
  EXPECT_EQ(slot(2), padded("Three\n"));

  // "One" and its line end take 4 bytes of a slot that held 22. If only a zero byte followed,
  // "irst title, long" would still stand behind it. Slots 1 and 2 are no longer counted but must
  // be cleared as well.
  write_file("KESTRIAD.DAT", "0\n@!ROVEN_SETUP\nOne\n}\n");
  ASSERT_EQ(status_of(articles::load_article_index()), std::nullopt);
  EXPECT_EQ(articles::article_count, 1);
  EXPECT_EQ(slot(0), padded("One\n"));
  for (int i = 1; i < articles::max_article_titles; ++i) EXPECT_EQ(slot(i), padded("")) << i;

  // With no titles to store, nothing overwrites slot 0, so this passes only if loading clears the
  // slots itself.
  write_file("KESTRIAD.DAT", "0\n@!ROVEN_SETUP\n}\n");
  ASSERT_EQ(status_of(articles::load_article_index()), std::nullopt);
  EXPECT_EQ(articles::article_count, 0);
  for (int i = 0; i < articles::max_article_titles; ++i) EXPECT_EQ(slot(i), padded("")) << i;
}

}  // namespace
