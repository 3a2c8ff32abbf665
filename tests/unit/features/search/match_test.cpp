// The match rule, the result list and the name sort with its trace.
#include "features/search/match.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "console/base/format.h"
#include "console/files/file_system.h"
#include "console/files/text_file.h"
#include "features/search/reset.h"
#include "features/search/search_options.h"
#include "support/headless.h"
#include "support/records.h"

namespace {

using search::result_count;
using search::result_list;
using search::SearchOptions;
using search_fixtures::Fields;
using testing_support::read_file;
using testing_support::ScratchDirectory;

// Every option at no preference, as the search screen opens with Minimum Baud unset.
constexpr SearchOptions open_options{0, 2, 3, 2, 2, 0, 2, 2};

// The search keeps its options and results in program-wide state. Each test starts from a reset,
// and the options are set after it so that they are the ones in force.
class Match : public ::testing::Test {
 protected:
  Match() {
    search::reset_search();
    search::search_options = open_options;
  }
  ScratchDirectory scratch;
};

// Gives the record numbers in list order. The list counts from 1, so slot 0 is skipped and the
// last result sits at index result_count.
std::vector<int> results() {
  return std::vector<int>(result_list.begin() + 1, result_list.begin() + 1 + result_count);
}

// The exchange sort the list was designed with, kept here as the reference: the program's
// stable sort must give exactly its order, equal names included.
void exchange_sort(std::vector<std::string>& names, std::vector<int>& order) {
  // Orders two names by their first 29 characters, and by length when one is a prefix of the
  // other.
  const auto greater = [](const std::string& a, const std::string& b) {
    const std::string left = a.substr(0, 29), right = b.substr(0, 29);
    for (std::size_t i = 0; i < left.size() && i < right.size(); ++i) {
      // Plain char may be signed, and 0x82 would then come before the letters instead of after
      // them.
      const auto x = static_cast<unsigned char>(left[i]), y = static_cast<unsigned char>(right[i]);
      if (x != y) return x > y;
    }
    return left.size() > right.size();
  };
  const int n = static_cast<int>(names.size());
  // Written as i + 1 < n so that an empty list ends the loop at once.
  for (int i = 0; i + 1 < n; ++i) {
    // Each pass runs from the end down to i and carries the smallest remaining name to place i.
    // For b, B, a the first pass gives B, b, a and the second B, a, b.
    for (int j = n - 1; j > i; --j) {
      const auto lower = static_cast<std::size_t>(j - 1), upper = static_cast<std::size_t>(j);
      // Equal names are not swapped, and since swaps are between neighbours only, equal names keep
      // their first order.
      if (greater(names[lower], names[upper])) {
        std::swap(names[lower], names[upper]);
        std::swap(order[lower], order[upper]);
      }
    }
  }
}

// The program's sort on the same names, giving the names as its keys hold them.
void program_sort(std::vector<std::string>& names, std::vector<int>& order) {
  std::vector<search::SortKey> keys;
  for (const std::string& name : names) keys.push_back(search::sort_key_of(name));
  // Keys and numbers are sorted together, so order[k] still belongs to keys[k] afterwards.
  search::sort_by_name(keys, order);
  for (std::size_t k = 0; k < keys.size(); ++k) names[k] = keys[k].text;
}

void expect_same_order(const std::vector<std::string>& names) {
  std::vector<int> order(names.size());
  // Gives each name a tag by which equal names can be told apart after sorting. 7 and 128 share no
  // factor, so the tags 0, 7, 14 and so on do not repeat within the first 128 names, more than any
  // list here has.
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int>(k * 7 % 128);
  std::vector<std::string> expected_names = names, actual_names = names;
  std::vector<int> expected_order = order, actual_order = order;
  exchange_sort(expected_names, expected_order);
  program_sort(actual_names, actual_order);
  // The exchange sort moves whole names while the keys hold 29 characters, so the expected names
  // are cut to match. The min keeps resize from padding shorter names with zero bytes.
  for (std::string& name : expected_names) name.resize(std::min<std::size_t>(name.size(), 29));
  EXPECT_EQ(actual_names, expected_names);
  EXPECT_EQ(actual_order, expected_order);
}

TEST(NameSort, GivesTheExchangeSortsOrderOnTrickyNames) {
  // Exactly as long as the compared part: whatever follows the stem must not count, so stem + "z",
  // stem + "a" and the bare stem are equal and stay in the order given.
  const std::string stem(29, 'N');
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"Only"},
      {"Same", "Same", "Same", "Same"},
      {"b", "B", "a", "A", "b", "B"},
      {"Abc", "Ab", "A", "Abcd", "", "Ab", "A"},
      {stem + "z", stem + "a", stem, stem + "m", "M"},
      {"\x82lan", "\xff", "\x80", "zeta", "\x7f", "\x82la", "\x82lan"},
      {"Zeta", "alpha", "Zeta", "ALPHA", "zeta", "Alpha"},
      {"The Board", "THE BOARD", "the board", "The Board", "The Boar"},
  };
  for (const auto& names : cases) {
    SCOPED_TRACE(testing::PrintToString(names));
    expect_same_order(names);
  }
}

TEST(NameSort, GivesTheExchangeSortsOrderOnRandomLists) {
  // Few distinct bytes and short names, so that equal names and prefixes are common.
  std::mt19937 random(1995);
  // Upper and lower case, a space and two bytes above 0x7f, where signed and unsigned comparison
  // disagree.
  const std::string alphabet = "aAbB \x80\xff";
  for (int round = 0; round < 300; ++round) {
    // Empty lists can come up too. The numbers are taken straight from the generator, whose
    // sequence for a given seed is fixed by the C++ standard, so a failing round can be repeated.
    std::vector<std::string> names(random() % 60);
    for (std::string& name : names) {
      // About one name in four has 28 to 31 characters, on both sides of the limit of 29; the
      // others have 0 to 4, which makes ties and prefixes likely.
      const std::size_t length = random() % 4 == 0 ? 28 + random() % 4 : random() % 5;
      for (std::size_t i = 0; i < length; ++i) name += alphabet[random() % alphabet.size()];
    }
    SCOPED_TRACE(round);
    expect_same_order(names);
  }
}

TEST(NameSort, GivesTheExchangeSortsOrderWhereverTwoNamesFirstDiffer) {
  // The keys are compared a word at a time: a first difference at each place of the key,
  // the last word's overlap and the 29th character included, and one just past it.
  for (std::size_t same = 0; same <= 29; ++same) {
    const std::string stem(same, 'N');
    SCOPED_TRACE(same);
    // With 28 shared characters the next one is the 29th and still decides. With 29 it is the
    // 30th, so all six names are equal and must not move. The two names ending in "a" tie in every
    // round.
    expect_same_order({stem + "\xff", stem + "a", stem, stem + "\x80", stem + "A", stem + "a"});
  }
}

TEST_F(Match, EachTestAgainstOneRecord) {
  struct Case {
    const char* what;
    SearchOptions options;
    Fields record;
    bool listed;
  };
  // Copies the open options and sets the one field that the member pointer names. With the others
  // at no preference, a rejection can come from that option alone.
  const auto with = [](auto field, std::uint8_t value) {
    SearchOptions o = open_options;
    o.*field = value;
    return o;
  };
  // Speed is a minimum, the other options ask for an exact value: a flag of 2 satisfies neither
  // yes (1) nor no (0). Speed is signed, as -3 read as unsigned would be 253 and pass a minimum of
  // 1. A software code of -1 keeps a record out whatever the options say, whereas an unknown code
  // such as 40 does not.
  const Case cases[] = {
      {"no preference at all", open_options, {}, true},
      {"min 3, speed 3", with(&SearchOptions::min_baud, 3), {.max_baud = 3}, true},
      {"min 3, speed 6", with(&SearchOptions::min_baud, 3), {.max_baud = 6}, true},
      {"min 3, speed 2", with(&SearchOptions::min_baud, 3), {.max_baud = 2}, false},
      {"min 1, speed 0", with(&SearchOptions::min_baud, 1), {.max_baud = 0}, false},
      {"min 1, speed -3 (signed)", with(&SearchOptions::min_baud, 1), {.max_baud = -3}, false},
      {"min 0, speed 0", open_options, {.max_baud = 0}, true},
      {"adult yes wanted, has", with(&SearchOptions::adult, 1), {.adult = 1}, true},
      {"adult yes wanted, lacks", with(&SearchOptions::adult, 1), {.adult = 0}, false},
      {"adult no wanted, has", with(&SearchOptions::adult, 0), {.adult = 1}, false},
      {"adult yes wanted, flag 2", with(&SearchOptions::adult, 1), {.adult = 2}, false},
      {"adult no wanted, flag 2", with(&SearchOptions::adult, 0), {.adult = 2}, false},
      {"rip yes wanted, has", with(&SearchOptions::rip, 1), {.rip = 1}, true},
      {"rip no wanted, has", with(&SearchOptions::rip, 0), {.rip = 1}, false},
      {"pay donation wanted, donation", with(&SearchOptions::pay, 2), {.pay = 2}, true},
      {"pay donation wanted, pay", with(&SearchOptions::pay, 2), {.pay = 1}, false},
      {"pay free wanted, free", with(&SearchOptions::pay, 0), {.pay = 0}, true},
      {"pay no preference, code 7", open_options, {.pay = 7}, true},
      {"email yes wanted, has", with(&SearchOptions::inet_email, 1), {.inet_email = 1}, true},
      {"email yes wanted, lacks", with(&SearchOptions::inet_email, 1), {.inet_email = 0}, false},
      {"internet no wanted, lacks", with(&SearchOptions::full_inet, 0), {.full_inet = 0}, true},
      {"internet no wanted, has", with(&SearchOptions::full_inet, 0), {.full_inet = 1}, false},
      {"games yes wanted, has", with(&SearchOptions::doom_games, 1), {.doom_games = 1}, true},
      {"games yes wanted, lacks", with(&SearchOptions::doom_games, 1), {.doom_games = 0}, false},
      {"software 255", open_options, {.software = -1}, false},
      {"software out of table", open_options, {.software = 40}, true},
      {"report_to is not read", with(&SearchOptions::report_to, 2), {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    search::search_options = c.options;
    search_fixtures::write_bbs({c.record});
    search::run_match();
    EXPECT_EQ(result_count, c.listed ? 1 : 0);
  }
}

TEST_F(Match, NamesEqualButForCaseOnlyCountWhenNotNeighbours) {
  struct Case {
    const char* what;
    SearchOptions options;
    std::vector<Fields> records;
    std::vector<int> listed;  // record numbers, in name order
  };
  SearchOptions adult_no = open_options;
  adult_no.adult = 0;
  // A record is compared with the one just before it in the file, whether or not that one was
  // listed. So in echo, ECHO, Echo the third is dropped for matching the second, itself dropped,
  // and a record can vanish because of a neighbour that failed the options. "[" and "{" differ by
  // 0x20 just as "A" and "a" do, so folding by that bit without a check for letters would wrongly
  // join them.
  const Case cases[] = {
      {"second of a pair dropped", open_options, {{.name = "Abc Bbs"}, {.name = "ABC BBS"}}, {0}},
      {"dropped although the first failed",
       adult_no,
       {{.name = "ABC BBS", .adult = 1}, {.name = "Abc Bbs"}},
       {}},
      {"a run of three keeps the first",
       open_options,
       {{.name = "echo"}, {.name = "ECHO"}, {.name = "Echo"}},
       {0}},
      {"the duplicate of a 255 record is dropped too",
       open_options,
       {{.name = "Ghost", .software = -1}, {.name = "ghost"}},
       {}},
      {"equal names apart",
       open_options,
       {{.name = "Twin"}, {.name = "Other"}, {.name = "Twin"}},
       {1, 0, 2}},
      {"only ASCII letters fold",
       open_options,
       {{.name = "[x]"}, {.name = "{x}"}, {.name = "\x82t\x82"}, {.name = "\x90T\x90"}},
       {0, 1, 2, 3}},
      {"a different length differs", open_options, {{.name = "Abc"}, {.name = "abcd"}}, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    search::search_options = c.options;
    search_fixtures::write_bbs(c.records);
    search::run_match();
    EXPECT_EQ(results(), c.listed);
  }
}

TEST_F(Match, WorkedExampleOfTheSortAndItsTrace) {
  std::vector<Fields> records = search_fixtures::numbered(13);
  // Fails all thirteen against the search for adult 0. The three records replaced below get the
  // default flag back and are the ones that match.
  for (int n = 0; n < 13; ++n) records[static_cast<std::size_t>(n)].adult = 1;
  records[4] = {.name = "Zed's Place"};
  records[9] = {.name = "Alpha BBS"};
  records[12] = {.name = "Mid Town"};
  search_fixtures::write_bbs(records);
  search::search_options.adult = 0;
  search::run_match();

  EXPECT_EQ(results(), (std::vector<int>{9, 12, 4}));
  // Going in, a line holds the record number twice, then the place and the name. Going out, the
  // first number is the record now at that place and the second the one that stood there before
  // the sort: 9/4/0 says that record 9 took place 0 from record 4.
  EXPECT_EQ(read_file(search::trace_file),
            "Going in:\r\n"
            "4/4/0-Zed's Place\r\n"
            "9/9/1-Alpha BBS\r\n"
            "12/12/2-Mid Town\r\n"
            "\r\n"
            "Going out\r\n"
            "9/4/0-Alpha BBS\r\n"
            "12/9/1-Mid Town\r\n"
            "4/12/2-Zed's Place\r\n");
}

TEST_F(Match, TraceOfNoMatchAndOfOne) {
  struct Case {
    std::vector<Fields> records;
    std::string trace;
  };
  // Both headings are written even when nothing matched. In the last case the match is record 1 at
  // place 0, which shows that the trace gives file numbers and not positions among the matches.
  const Case cases[] = {
      {{}, "Going in:\r\n\r\nGoing out\r\n"},
      {{{.software = -1}}, "Going in:\r\n\r\nGoing out\r\n"},
      {{{.name = "Solo", .software = -1}, {.name = "Only One"}},
       "Going in:\r\n1/1/0-Only One\r\n\r\nGoing out\r\n1/1/0-Only One\r\n"},
  };
  for (const Case& c : cases) {
    search_fixtures::write_bbs(c.records);
    search::run_match();
    EXPECT_EQ(read_file(search::trace_file), c.trace);
  }
  // A missing file must behave like an empty one, and must also clear the single result that the
  // last case left.
  std::filesystem::remove(search::record_file);
  search::run_match();
  EXPECT_EQ(result_count, 0);
  EXPECT_EQ(read_file(search::trace_file), "Going in:\r\n\r\nGoing out\r\n");
}

TEST_F(Match, SortsByUnsignedBytesAndKeepsFileOrderForEqualNames) {
  // The equal names are kept apart on purpose: side by side, the second Same or Ab would be
  // dropped as a duplicate before the sort saw it.
  search_fixtures::write_bbs({{.name = "zeta"},
                              {.name = "\x82lan"},
                              {.name = "Zeta"},
                              {.name = "alpha"},
                              {.name = "Same"},
                              {.name = "Ab"},
                              {.name = "Abc"},
                              {.name = "Same"},
                              {.name = "Ab"}});
  search::run_match();
  // Upper case before lower case, 0x82 after every ASCII letter, a prefix first.
  EXPECT_EQ(results(), (std::vector<int>{5, 8, 6, 4, 7, 2, 3, 0, 1}));
}

TEST_F(Match, LongNamesSortByTheirFirstTwentyNineCharacters) {
  const std::string stem(29, 'L');
  search_fixtures::write_bbs({{.name = stem + "zz"}, {.name = "M"}, {.name = stem + "aa"}});
  search::run_match();
  // The two long names tie on 29 characters and stay in file order, 0 before 2. Comparing whole
  // names would put "aa" first and give 2, 0, 1.
  EXPECT_EQ(results(), (std::vector<int>{0, 2, 1}));
  const std::string trace = read_file(search::trace_file);
  // The lines going in carry the full name, those going out the 29 characters of the sort key, so
  // the same record appears in two forms.
  EXPECT_NE(trace.find("0/0/0-" + stem + "zz\r\n"), std::string::npos);
  EXPECT_NE(trace.find("0/0/0-" + stem + "\r\n"), std::string::npos);
}

TEST_F(Match, EveryMatchOfALargeFileIsListedWithItsTrueNumber) {
  // Names in reverse file order, so that the sort moves every one of them.
  std::vector<Fields> records = search_fixtures::numbered(300);
  std::reverse(records.begin(), records.end());
  search_fixtures::write_bbs(records);
  search::run_match();
  ASSERT_EQ(result_count, 300);
  // Board 000 is now the last record, number 299, and sorts to the front, so place k holds record
  // 299 - k. The + 1 skips the unused slot 0.
  for (int k = 0; k < 300; ++k) EXPECT_EQ(result_list[static_cast<std::size_t>(k) + 1], 299 - k);
  const std::string trace = read_file(search::trace_file);
  // Spans the end of the first half and the start of the second, so it also shows that nothing is
  // cut off between them: record 299 goes in at place 299 and comes out at place 0, where record 0
  // was.
  EXPECT_NE(trace.find("\r\n299/299/299-Board 000\r\n\r\nGoing out\r\n299/0/0-Board 000\r\n"),
            std::string::npos);
  EXPECT_NE(trace.find("\r\n0/299/299-Board 299\r\n"), std::string::npos);
}

TEST_F(Match, SortsWithoutATraceWhenDebugDatCannotBeCreated) {
  // A directory under the trace's name makes it impossible to open a file there for writing. The
  // sort must not depend on the trace and still has to give its order.
  std::filesystem::create_directory(search::trace_file);
  search_fixtures::write_bbs({{.name = "b"}, {.name = "a"}});
  search::run_match();
  EXPECT_EQ(results(), (std::vector<int>{1, 0}));
}

// The search as a value: given its options and records it touches no file and no state
// of the program's, and gives the list and the trace that FIND gives.
TEST_F(Match, TheSearchAsAValueListsAndTracesAsFindDoes) {
  const std::vector<Fields> fields = {
      {.name = "b"}, {.name = "c"}, {.name = "Hidden", .software = -1}, {.name = "a"}};
  std::vector<search::BbsRecord> records;
  for (const Fields& f : fields) records.push_back(search_fixtures::make_record(f));

  search::Matches found = search::find_matches(open_options, records);
  // Hidden is left out for its software code, but "a" after it keeps its file number 3.
  EXPECT_EQ(found.count(), 3);
  EXPECT_EQ(found.number_at(0), 0);
  // A null trace means that none is collected; the order is the same either way.
  search::sort_matches(found, nullptr);
  std::vector<int> listed;
  for (int p = 0; p < found.count(); ++p) listed.push_back(found.number_at(p));
  EXPECT_EQ(listed, (std::vector<int>{3, 0, 1}));
  // Records move along with their numbers, so place 0 now gives the record named "a".
  EXPECT_EQ(console::field_text(found.record_at(0).name), "a");
  // Still 0 from the fixture's reset, which shows that the results went into the returned value
  // and not into the program's list.
  EXPECT_EQ(result_count, 0);
  EXPECT_FALSE(std::filesystem::exists(search::trace_file));

  std::string trace;
  // Searched afresh, because the first value is already sorted and its lines going in would show
  // the wrong order.
  search::Matches traced = search::find_matches(open_options, records);
  search::sort_matches(traced, &trace);
  EXPECT_EQ(trace,
            "Going in:\n0/0/0-b\n1/1/1-c\n3/3/2-a\n\nGoing out\n3/0/0-a\n0/1/1-b\n1/3/2-c\n");
  search_fixtures::write_bbs(fields);
  search::run_match();
  EXPECT_EQ(results(), listed);
  // The trace in memory has bare line feeds. It is turned into the form a text file has on disk,
  // with \r\n, before the two are compared.
  EXPECT_EQ(read_file(search::trace_file), console::text_stream_bytes(trace));
}

// A door reads the records from the data folder and writes its trace in its own.
TEST_F(Match, ReadsTheRecordsOfTheDataFolderAndTracesWhereItWorks) {
  std::filesystem::create_directory("data");
  // Stepping into the folder is what makes write_bbs put the file there; stepping back out makes
  // the working folder differ from the data folder, which the test depends on.
  std::filesystem::current_path("data");
  search_fixtures::write_bbs({{.name = "b"}, {.name = "a"}});
  std::filesystem::current_path("..");
  console::set_data_folder("data");
  search::run_match();
  // The data folder is a program-wide setting that the fixture does not put back, so it is cleared
  // here for the tests that follow in the same process.
  console::set_data_folder({});
  EXPECT_EQ(results(), (std::vector<int>{1, 0}));
  EXPECT_TRUE(std::filesystem::is_regular_file(search::trace_file));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path("data") / search::trace_file));
}

}  // namespace
