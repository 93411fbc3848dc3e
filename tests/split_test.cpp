/*
 * Checks SplitFields against a table of texts and their fields, then checks that FirstFields finds
 * the same fields when it has fewer, just enough or more slots.
 */
#include "core/split.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace table {
namespace {

TEST(Split, EdgeCases) {
  struct Case {
    const char* name;
    std::string text;
    char separator;
    std::vector<std::string_view> fields;
  };
  // The text with a zero byte is given its length, 4, because a plain literal would end at that
  // byte.
  const Case cases[] = {
      {"empty text is one empty field", "", '|', {""}},
      {"no separator", "abc", '|', {"abc"}},
      {"plain", "2|0|5|1", '|', {"2", "0", "5", "1"}},
      {"leading separator", "|a", '|', {"", "a"}},
      {"trailing separator", " 75| 120|", '|', {" 75", " 120", ""}},
      {"only separators", "||", '|', {"", "", ""}},
      {"empty field in the middle", "a||b", '|', {"a", "", "b"}},
      {"other separators are text", "1/2-3", '-', {"1/2", "3"}},
      {"nul bytes are text", std::string("a\0|b", 4), '|', {std::string_view("a\0", 2), "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SplitFields(c.text, c.separator), c.fields);
    // The first fields agree with the full split, whatever the number of slots.
    for (size_t slots = 0; slots <= c.fields.size() + 1; ++slots) {
      // The marker shows which slots were written. For a||b with four slots, three are filled and
      // the fourth must still say unset.
      std::vector<std::string_view> first(slots, "unset");
      const size_t found = FirstFields(c.text, c.separator, first);
      ASSERT_EQ(found, std::min(slots, c.fields.size()));
      for (size_t i = 0; i < found; ++i) EXPECT_EQ(first[i], c.fields[i]);
      for (size_t i = found; i < slots; ++i) EXPECT_EQ(first[i], "unset");
    }
  }
}

}  // namespace
}  // namespace table
