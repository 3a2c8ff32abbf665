// Which long option a typed word names: whole, by a beginning only one name has, none,
// or a beginning several names share.
#include "console/base/long_option.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string_view>

namespace {

TEST(LongOption, AWordNamesTheOptionItSpellsOrAloneBegins) {
  constexpr std::array<std::string_view, 5> names = {"--directory", "--door", "--node", "--nodes",
                                                     "--help"};
  struct Case {
    std::string_view typed;
    std::optional<std::size_t> named;
  };
  const Case cases[] = {
      {"--help", 4},
      {"--hel", 4},
      {"--h", 4},
      {"--dir", 0},
      {"--doo", 1},
      // A name given whole wins over the longer one it begins.
      {"--node", 2},
      {"--nodes", 3},
      // Not a beginning of any name, or longer than every name it starts like.
      {"--helpful", std::nullopt},
      {"--x", std::nullopt},
      {"--", std::nullopt},
      {"-h", std::nullopt},
      {"help", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto found = console::long_option_named(c.typed, names);
    ASSERT_TRUE(found.ok()) << c.typed << ": " << found.why();
    EXPECT_EQ(*found, c.named) << c.typed;
  }
}

TEST(LongOption, ABeginningSeveralNamesShareIsRefusedNamingThem) {
  constexpr std::array<std::string_view, 4> names = {"--directory", "--door", "--node", "--nodes"};
  EXPECT_EQ(console::long_option_named("--d", names).why(),
            "option '--d' is ambiguous; possibilities: '--directory' '--door'");
  EXPECT_EQ(console::long_option_named("--no", names).why(),
            "option '--no' is ambiguous; possibilities: '--node' '--nodes'");
}

}  // namespace
