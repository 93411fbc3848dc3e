#include "grid/rules/record_values.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace table {
namespace {

using testing::MakeTable;

// In "a\r\r\nb" the first CR is a break of its own and the CR LF after it is one more, which gives
// two newlines.
TEST(RecordValuesTest, BoxTextShowsEveryBreakAsNewline) {
  struct Case {
    const char* name;
    std::string bytes;
    AnsiCodePage page;
    std::string box;
  };
  const Case cases[] = {
      {"crlf", "a\r\nb", AnsiCodePage::Utf8, "a\nb"},
      {"lone lf", "a\nb", AnsiCodePage::Utf8, "a\nb"},
      {"lone cr", "a\rb", AnsiCodePage::Utf8, "a\nb"},
      {"cr cr lf", "a\r\r\nb", AnsiCodePage::Utf8, "a\n\nb"},
      {"windows-1252", "caf\xE9", AnsiCodePage::Windows1252, "caf\xC3\xA9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ValueBoxText(c.bytes, c.page), c.box);
  }
}

TEST(RecordValuesTest, BoxTextReachesTheCellWithLfBreaks) {
  struct Case {
    const char* name;
    std::string box;
    AnsiCodePage page;
    std::string bytes;
  };
  const Case cases[] = {
      {"newline", "a\nb", AnsiCodePage::Utf8, "a\nb"},
      {"crlf", "a\r\nb", AnsiCodePage::Utf8, "a\nb"},
      {"paragraph separator", "a\u2029b", AnsiCodePage::Utf8, "a\nb"},
      {"line separator", "a\u2028b", AnsiCodePage::Utf8, "a\nb"},
      {"windows-1252", "caf\xC3\xA9", AnsiCodePage::Windows1252, "caf\xE9"},
      {"not held", "\xE2\x82\xAC\xE4\xB8\xAD", AnsiCodePage::Windows1252, "\x80?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EditedValue({}, c.box, c.page), c.bytes);
  }
}

// A field committed as the box showed it keeps its bytes: committing is no reason to change
// line breaks the user never touched.
TEST(RecordValuesTest, CommittingTheShownTextKeepsTheBytes) {
  Table t = MakeTable({"a", "b", "c"}, {{"x\r\ny", "p\rq", "m\nn"}});
  auto r = OpenRecordValues(t, 0);
  ASSERT_TRUE(r);
  for (int32_t f = 1; f <= 3; ++f) CommitFieldText(*r, f, ValueBoxText(r->Value(f), r->codePage));
  EXPECT_TRUE(r->RecordChanged);
  EXPECT_EQ(r->Value(1), "x\r\ny");
  EXPECT_EQ(r->Value(2), "p\rq");
  EXPECT_EQ(r->Value(3), "m\nn");
  // Typed away and back again: still the bytes that were read.
  CommitFieldText(*r, 1, "x\nyz");
  EXPECT_EQ(r->Value(1), "x\r\nyz");
  CommitFieldText(*r, 1, "x\ny");
  EXPECT_EQ(r->Value(1), "x\r\ny");
}

// An edited value keeps the stored form of every line break outside the part that changed:
// a CR LF stays CR LF and a lone CR a lone CR; only a break typed anew is a LF.
TEST(RecordValuesTest, EditingKeepsTheBreaksAroundTheChange) {
  struct Case {
    const char* name;
    std::string stored;
    std::string box;
    std::string bytes;
  };
  const Case cases[] = {
      {"appended", "x\r\ny", "x\nyz", "x\r\nyz"},
      {"prepended", "x\r\ny", "wx\ny", "wx\r\ny"},
      {"lone cr", "p\rq\rr", "p\nQ\nr", "p\rQ\rr"},
      {"line typed between", "a\r\nb\r\nc", "a\nb\nX\nc", "a\r\nb\r\nX\nc"},
      {"line removed", "a\r\nb\nc", "a\nc", "a\r\nc"},
      {"mixed", "a\r\nb\nc\rd", "a\nB\nc\nd", "a\r\nB\nc\rd"},
      {"typed break as lf", "ab", "a\nb", "a\nb"},
      {"cr lf typed", "ab", "a\r\nb", "a\nb"},
      {"all replaced", "a\r\nb", "new", "new"},
      {"line separator", "a\r\nb", "a\nb\u2028c", "a\r\nb\nc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Table t = MakeTable({"a"}, {{c.stored}});
    auto r = OpenRecordValues(t, 0);
    ASSERT_TRUE(r);
    CommitFieldText(*r, 1, c.box);
    EXPECT_EQ(r->Value(1), c.bytes);
  }
  // The breaks of a value committed before are the ones kept at the next commit.
  Table t = MakeTable({"a"}, {{"a\r\nb"}});
  t.CodePage = AnsiCodePage::Windows1252;
  auto r = OpenRecordValues(t, 0);
  ASSERT_TRUE(r);
  CommitFieldText(*r, 1, "a\nb\u00e9");
  CommitFieldText(*r, 1, "a\nb\u00e9!");
  EXPECT_EQ(r->Value(1), "a\r\nb\xE9!");
}

TEST(RecordValuesTest, WriteBackStoresOnlyCommittedFieldsThroughTheRowOrder) {
  Table t = MakeTable({"a", "b"}, {{"1", "one"}, {"2", "two"}});
  t.DX = {0, 2, 1};  // display row 0 shows storage row 2
  auto r = OpenRecordValues(t, 0);
  ASSERT_TRUE(r);
  // Slot 0 of DX is unused, so display row 0 is looked up in DX[1], which is 2.
  EXPECT_EQ(r->storageRow, 2);
  CommitFieldText(*r, 2, "new\nline");
  ASSERT_TRUE(WriteBackRecord(t, *r));
  EXPECT_EQ(t.Dirty, 1);
  EXPECT_EQ(t.D.Cell(1, 2), "2");
  EXPECT_EQ(t.D.Cell(2, 2), "new\nline");
  EXPECT_EQ(t.D.Cell(2, 1), "one");
}

TEST(RecordValuesTest, NoRecordWithoutARow) {
  Table t = MakeTable({"a"}, {{"1"}});
  EXPECT_FALSE(OpenRecordValues(t, 1));
  EXPECT_FALSE(OpenRecordValues(t, -1));
  t.ColCount = 0;
  EXPECT_FALSE(OpenRecordValues(t, 0));
}

TEST(RecordValuesTest, SummaryAndNextField) {
  EXPECT_EQ(RecordSummary("first\nsecond\nthird"), "first ...");
  EXPECT_EQ(RecordSummary("\nsecond"), " ...");
  EXPECT_EQ(RecordSummary("one line"), "one line");
  // A long value is cut in the field list, before a whole character.
  const std::string head(kFieldListBytes - 1, 'x');
  const std::string longValue = head + "\xC3\xA9" + "yyy";
  EXPECT_TRUE(FieldListText(longValue, false) == head + " ...");
  EXPECT_TRUE(FieldListText(longValue + "\nb", true) == head + " ...");
  EXPECT_EQ(FieldListText("a\n" + longValue, true), "a ...");
  EXPECT_EQ(FieldListText("a\nb", false), "a\nb");
  EXPECT_EQ(NextField(1, 3), 2);
  EXPECT_EQ(NextField(3, 3), 1);
  EXPECT_EQ(NextField(1, 1), 1);
}

}  // namespace
}  // namespace table
