// DOS text streams, binary reads and the printer's three destinations.
#include "console/files/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "console/files/printer.h"
#include "support/headless.h"

namespace {

using testing_support::read_file;
using testing_support::ScratchDirectory;
using testing_support::write_file;

TEST(TextReader, DropsCarriageReturnsAndEndsAtControlZ) {
  ScratchDirectory dir;
  // The count of 12 takes the eight bytes up to and including Ctrl-Z and four letters of "after",
  // so there is text behind the end mark. The literal is split because the "a" would otherwise be
  // read as another hex digit of \x1a.
  write_file("in.txt", std::string("a\r\nb\rc\n\x1a"
                                   "after\n",
                                   12));
  console::TextReader reader("in.txt");
  ASSERT_TRUE(reader.is_open());
  std::string seen;
  for (int c; (c = reader.get()) >= 0;) seen += static_cast<char>(c);
  EXPECT_EQ(seen, "a\nbc\n");
  // The end is lasting: reading again gives -1 until a rewind goes back to the first byte.
  EXPECT_EQ(reader.get(), -1);
  reader.rewind();
  EXPECT_EQ(reader.get(), 'a');
}

TEST(TextReader, PiecesStopAfterTheLineFeedOrWhenTheBufferIsFull) {
  ScratchDirectory dir;
  write_file("in.txt", "abcdef\r\ngh");
  console::TextReader reader("in.txt");
  // A buffer of five gives pieces of at most four characters. From "abcdef", CR LF, "gh" come
  // "abcd", then "ef" with its line feed and without the carriage return, then "gh", which the end
  // of the file closes.
  char piece[5];
  std::vector<std::string> pieces;
  for (std::size_t n; (n = reader.read_piece(piece, sizeof piece)) > 0;)
    pieces.emplace_back(piece, n);
  EXPECT_EQ(pieces, (std::vector<std::string>{"abcd", "ef\n", "gh"}));
}

TEST(TextReader, AMissingFileIsNotOpenAndReadsAsEmpty) {
  ScratchDirectory dir;
  console::TextReader reader("missing.txt");
  char piece[8];
  EXPECT_FALSE(reader.is_open());
  EXPECT_EQ(reader.get(), -1);
  // A length of 0 is also how the end of a file shows, so a loop over the pieces of a missing file
  // simply does not run.
  EXPECT_EQ(reader.read_piece(piece, sizeof piece), 0u);
}

// The pieces a reader gives one at a time, the reference for the readers in bulk.
std::vector<std::string> pieces_of(const char* path, std::size_t limit) {
  // An empty piece ends the loop, and each view is copied into a string of its own. A blank line
  // does not end it, since its piece still holds the line feed.
  console::TextReader reader(path);
  std::vector<std::string> pieces;
  for (std::string_view piece; !(piece = reader.next_piece(limit)).empty();)
    pieces.emplace_back(piece);
  return pieces;
}

// Files longer than a block, so that lines, CR LF pairs and texts are cut by the end of
// a block somewhere.
std::string long_text(std::size_t line_length, const std::string& line_end) {
  std::string text;
  // The text grows past two blocks and 500 bytes. Each line repeats one letter and the next line
  // takes the next letter, so a piece taken from the wrong line shows.
  for (std::size_t n = 0; text.size() < console::TextReader::block_size * 2 + 500; ++n) {
    text += std::string(line_length, static_cast<char>('a' + n % 26)) + line_end;
  }
  return text;
}

TEST(TextReader, PiecesAcrossBlocksAreThoseOfTheBytesOneByOne) {
  ScratchDirectory dir;
  // With a limit of 98, a line of 97 and its line feed just fit one piece, while a line of 300 is
  // cut into 98, 98, 98 and 7. The last text has two carriage returns before each line feed.
  for (const std::string& text : {long_text(60, "\r\n"), long_text(97, "\r\n"),
                                  long_text(300, "\n"), long_text(5, "\r\r\n")}) {
    write_file("in.txt", text);
    std::string cooked;
    // Carriage returns go first, because the limit counts the characters handed out and not the
    // bytes in the file.
    for (char c : text) {
      if (c != '\r') cooked += c;
    }
    std::vector<std::string> expected;
    for (std::size_t from = 0; from < cooked.size();) {
      const std::size_t line_end = cooked.find('\n', from);
      // A piece ends at the limit, after its line feed or at the end of the text, whichever comes
      // first. The search relies on the text ending in a line feed, as those from long_text do;
      // npos + 1 would wrap to 0.
      const std::size_t to = std::min({from + 98, line_end + 1, cooked.size()});
      expected.push_back(cooked.substr(from, to - from));
      from = to;
    }
    EXPECT_EQ(pieces_of("in.txt", 98), expected);
  }
}

// A stream held in memory reads as the file holding its bytes does: the same pieces,
// the same bulk blocks up to a Ctrl-Z, and again after a rewind.
TEST(TextReader, AStreamInMemoryReadsAsTheFileOfItsBytes) {
  ScratchDirectory dir;
  const std::string text = long_text(70, "\r\n") + "last\r\x1a after the end\n";
  write_file("in.txt", text);
  console::TextReader memory(console::TextReader::InMemory{}, text);
  ASSERT_TRUE(memory.is_open());
  std::vector<std::string> pieces;
  for (std::string_view piece; !(piece = memory.next_piece(98)).empty();) {
    pieces.emplace_back(piece);
  }
  EXPECT_EQ(pieces, pieces_of("in.txt", 98));
  memory.rewind();
  std::string blocks;
  for (std::string_view block; !(block = memory.next_block()).empty();) blocks += block;
  EXPECT_EQ(blocks, text.substr(0, text.find('\x1a')));
}

TEST(TextReader, PassingToAPieceThatHoldsATextFindsTheSamePieceAsOneByOne) {
  ScratchDirectory dir;
  const std::string filler = long_text(61, "\r\n");
  struct Case {
    const char* name;
    std::string text;
    std::string wanted;
  };
  const std::string at_97 = std::string(96, 'x') + "@!KEY rest\n";  // cut by the piece's end
  // The same with false starts before it in its piece, passed over where they stand.
  const std::string at_97_after_others =
      std::string(60, 'x') + "a@b@\r" + std::string(31, 'y') + "@!KEY rest\n";
  // Texts and false starts round the end of the first block, the line cut into pieces.
  const auto at_block_end = [&](std::size_t before_end, const std::string& text) {
    std::string bytes = filler.substr(0, console::TextReader::block_size - 300);
    bytes.resize(console::TextReader::block_size - before_end, 'z');
    return bytes + text + "\r\nbody\r\n";
  };
  const Case cases[] = {
      {"at the top", "@!KEY\nbody\n", "@!KEY"},
      {"after a block and more", filler + "@!KEY\r\nbody\r\n", "@!KEY"},
      {"a CR inside the text still finds it", "@\r!KEY\r\nbody\n", "@!KEY"},
      {"cut by the end of a piece, found in a later one", at_97 + "again @!KEY\n", "@!KEY"},
      {"cut by the end of a piece and never again", at_97 + "body\n", "@!KEY"},
      {"a longer key holds it", "x @!KEYS\n@!KEY\n", "@!KEY"},
      {"after a Ctrl-Z it is not read", "a\n\x1a@!KEY\n", "@!KEY"},
      {"many @ before it", std::string(500, '@') + "\n@!KEY\n", "@!KEY"},
      {"false starts before it in its piece", "mail a@b.c, @@!KE @x\r!KEY or @!KEY\n", "@!KEY"},
      {"a CR after a false start's second byte", "@x\r!KEY\n@!\rKEX\n", "@!KEY"},
      {"false starts, then cut by the end of a piece", at_97_after_others + "again @!KEY\n",
       "@!KEY"},
      {"false starts, then cut and never again", at_97_after_others + "body\n", "@!KEY"},
      {"across the end of a block", at_block_end(2, "@!KEY"), "@!KEY"},
      {"a CR inside it at the end of a block", at_block_end(1, "@\r!KEY"), "@!KEY"},
      {"a false start across the end of a block", at_block_end(1, "@b @!KEY"), "@!KEY"},
      {"a false start at the end of a block, nothing after", at_block_end(3, "@!KE"), "@!KEY"},
      {"in the third piece of a line", std::string(200, 'l') + "@!KEY\n", "@!KEY"},
      {"nothing, the last line without its end", "a\r\nlast", "@!KEY"},
      {"after lines longer than a piece", long_text(300, "\r\n") + "x @!KEY\n", "@!KEY"},
      {"after CR bytes of every kind", "a\r\rb\r\n\r\nc\rd\n\r@!KEY\n", "@!KEY"},
      {"in the line after a piece of exactly the limit", std::string(98, 'q') + "\n@!KEY\n",
       "@!KEY"},
      {"a text with a line feed", "a\n@!K\nb\n", "@!K\n"},
      {"nothing", filler, "@!KEY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_file("in.txt", c.text);
    // One by one: the number of the first piece that holds it, then the piece after.
    const std::vector<std::string> pieces = pieces_of("in.txt", 98);
    std::size_t found = 0;
    while (found < pieces.size() && pieces[found].find(c.wanted) == std::string::npos) ++found;
    const std::string after = found + 1 < pieces.size() ? pieces[found + 1] : "";
    console::TextReader reader("in.txt");
    EXPECT_EQ(reader.pass_piece_holding(c.wanted, 98), found < pieces.size());
    EXPECT_EQ(reader.next_piece(98), after);
    // Taken on the way: the pieces before it, joined, and nothing of the one that holds it.
    std::string before;
    for (std::size_t n = 0; n < found && n < pieces.size(); ++n) before += pieces[n];
    std::string taken;
    console::TextReader taker("in.txt");
    EXPECT_EQ(taker.pass_piece_holding(c.wanted, 98, [&](std::string_view run) { taken += run; }),
              found < pieces.size());
    EXPECT_EQ(taken, before);
    EXPECT_EQ(taker.next_piece(98), after);
  }
}

TEST(TextWriter, SendsEveryLineFeedAsCarriageReturnLineFeedAndAppendsWhenAsked) {
  ScratchDirectory dir;
  {
    console::TextWriter out("out.txt", console::TextWriter::Mode::replace);
    out.print("%s\n\r%d\n", "one", 2);
  }
  EXPECT_EQ(read_file("out.txt"), "one\r\n\r2\r\n");
  {
    console::TextWriter out("out.txt", console::TextWriter::Mode::append);
    out.write("x\n");
  }
  EXPECT_EQ(read_file("out.txt"), "one\r\n\r2\r\nx\r\n");
  console::TextWriter replaced("out.txt", console::TextWriter::Mode::replace);
  EXPECT_TRUE(replaced.close());
  EXPECT_EQ(read_file("out.txt"), "");
}

TEST(ReadBinaryAt, ReadsWhatLiesAtTheOffset) {
  ScratchDirectory dir;
  write_file("data.bin", "0123456789");
  std::uint8_t buffer[4];
  // The result is the number of bytes read: at offset 8 of ten bytes only two remain for the
  // buffer of four. Offset 10 is the very end and gives 0, as a missing file does.
  EXPECT_EQ(console::read_binary_at("data.bin", 8, buffer), 2u);
  EXPECT_EQ(buffer[0], '8');
  EXPECT_EQ(console::read_binary_at("data.bin", 10, buffer), 0u);
  EXPECT_EQ(console::read_binary_at("missing.bin", 0, buffer), 0u);
}

class Printer : public ::testing::Test {
 protected:
  // The destructor runs even when an assertion leaves a test early, so no printer setting reaches
  // the next test.
  ~Printer() override { unsetenv("KESTRIAD_PRINTER"); }
};

TEST_F(Printer, AFileSettingAppendsPrintoutsLikePaper) {
  ScratchDirectory dir;
  setenv("KESTRIAD_PRINTER", (dir.path() / "paper.txt").c_str(), 1);
  // Each pass opens and closes a printer of its own, and the second page lands behind the first.
  // The form feed goes through unchanged.
  for (int i = 0; i < 2; ++i) {
    console::TextWriter prn = console::open_printer();
    ASSERT_TRUE(prn.is_open());
    prn.write("page\n\f");
  }
  EXPECT_EQ(read_file("paper.txt"), "page\r\n\fpage\r\n\f");
}

// The printout goes to the command whole when it closes, and the program does not wait
// for it: this command prints only once the test lets it.
TEST_F(Printer, ACommandGetsThePrintoutWholeWithoutTheProgramWaitingForIt) {
  ScratchDirectory dir;
  // The leading bar marks the rest as a command to be given the printout. It loops until a file
  // named go appears in the scratch folder.
  setenv("KESTRIAD_PRINTER", "|while [ ! -e go ]; do sleep 0.01; done; cat > piped.txt", 1);
  {
    console::TextWriter prn = console::open_printer();
    ASSERT_TRUE(prn.is_open());
    prn.write("hello\n");
    EXPECT_TRUE(prn.close());
  }
  // The command is still waiting at this point, so close came back without waiting for it.
  EXPECT_FALSE(std::filesystem::exists("piped.txt"));
  write_file("go", "");
  // The output is read only after this wait, since the command runs on beside the test.
  console::let_printouts_go(60000);
  EXPECT_EQ(read_file("piped.txt"), "hello\r\n");
}

// A spooler that takes a little and quits: the printout holds what it took, and the
// program lives on (no SIGPIPE death) to print again.
TEST_F(Printer, ACommandThatStopsReadingDoesNotEndTheProgram) {
  ScratchDirectory dir;
  setenv("KESTRIAD_PRINTER", "|head -c 10 > taken.txt", 1);
  console::TextWriter prn = console::open_printer();
  ASSERT_TRUE(prn.is_open());
  for (int i = 0; i < 2000; ++i) prn.write(std::string(100, 'x') + "\n");
  EXPECT_TRUE(prn.close());
  console::let_printouts_go(60000);
  EXPECT_EQ(read_file("taken.txt"), std::string(10, 'x'));
  setenv("KESTRIAD_PRINTER", "|cat > again.txt", 1);
  console::TextWriter again = console::open_printer();
  ASSERT_TRUE(again.is_open());
  again.write("second\n");
  EXPECT_TRUE(again.close());
  console::let_printouts_go(60000);
  EXPECT_EQ(read_file("again.txt"), "second\r\n");
}

// Without a spooler the printout is taken and goes nowhere, without a word.
TEST_F(Printer, NoSpoolerOnThePathMeansNoPrinter) {
  const char* old_path = std::getenv("PATH");
  const std::string saved = old_path ? old_path : "";
  ScratchDirectory empty;
  setenv("PATH", empty.path().c_str(), 1);
  console::TextWriter prn = console::open_printer();
  prn.write("lost\n");
  const console::Status printed = prn.close();
  setenv("PATH", saved.c_str(), 1);
  EXPECT_FALSE(printed);
  EXPECT_EQ(printed.why(), std::strerror(ENOENT));
}

TEST_F(Printer, AnUnwritablePathMeansNoPrinter) {
  setenv("KESTRIAD_PRINTER", "/nonexistent-dir/paper.txt", 1);
  EXPECT_FALSE(console::open_printer().is_open());
}

TEST_F(Printer, ADoorPrintsOnlyToAPrinterSetForIt) {
  ScratchDirectory dir;
  write_file("lp", "#!/bin/sh\ncat >/dev/null\n");  // a spooler that is there
  // A search along the path takes only files that may be executed.
  ASSERT_EQ(chmod("lp", 0700), 0);
  const char* old_path = std::getenv("PATH");
  const std::string saved = old_path ? old_path : "";
  setenv("PATH", dir.path().c_str(), 1);
  const bool spooler = console::open_printer().is_open();
  // The setting outlives the printers opened under it, so it is switched off again before the
  // first expectation. The three openings differ in one thing at a time: no restriction, the
  // restriction alone, the restriction with a printer set.
  console::set_printer_only_when_set(true);
  const bool door_spooler = console::open_printer().is_open();
  setenv("KESTRIAD_PRINTER", (dir.path() / "paper.txt").c_str(), 1);
  const bool door_setting = console::open_printer().is_open();
  console::set_printer_only_when_set(false);
  setenv("PATH", saved.c_str(), 1);
  EXPECT_TRUE(spooler);
  EXPECT_FALSE(door_spooler);  // the sysop's lp is no printer of the caller's
  EXPECT_TRUE(door_setting);
}

}  // namespace
