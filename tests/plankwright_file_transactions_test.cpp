// Plankwright's file commands as transactions over its state, without a window: what the load
// step sees, what a load that replaced the table leaves, and that a load that did not leaves
// everything as it was.

#include <gtest/gtest.h>

#include "plankwright/rules/file_transactions.h"

namespace plankwright {
namespace {

struct Seen {
  std::string fileName;
  std::string colWidths;
  std::string firstRecent;
  std::string firstSort = {};
};

void Open(PlankwrightState& s, const std::string& file) {
  s.table.FileName = file;
  s.ColWidths = " 90|";
  s.settings.RF[0] = file;
  s.settings.RW[0] = " 90|";
  s.settings.RF[1] = "/t/b.csv";
  s.settings.RW[1] = " 60|";
  s.settings.RS[1] = "b's sort";
}

// Each command with a load step that chooses `/t/c.csv` where the command lets it choose.
struct Command {
  const char* name;
  std::function<bool(PlankwrightState&, const LoadStep&, const WidthsStep&)> run;
  Seen seen;        // what the load step finds
  Seen afterwards;  // what a table that replaced the old one leaves
};

TEST(PlankwrightFileTransactions, ALoadThatReplacedNothingLeavesEverythingAsItWas) {
  const Command commands[] = {
      {"open",
       [](PlankwrightState& s, const LoadStep& load, const WidthsStep& widths) {
         return OpenReplacing(s, load, widths);
       },
       {"/t/a.csv", "", "/t/a.csv"},
       {"/t/c.csv", " 75|", "/t/c.csv"}},
      {"new",
       [](PlankwrightState& s, const LoadStep& load, const WidthsStep& widths) {
         return OpenNewFile(s, "/t/files/default.csv", load, widths);
       },
       {"/t/files/default.csv", " 90|", "/t/a.csv"},
       {"/t/files/default.csv", " 75|", "/t/files/default.csv"}},
      {"recent entry",
       [](PlankwrightState& s, const LoadStep& load, const WidthsStep&) {
         // The window takes the entry's widths as the ones to show.
         return OpenRecentFile(s, 1, [&](const FileView& view) {
           s.ColWidths = view.colWidths;
           return load();
         });
       },
       {"/t/b.csv", " 60|", "/t/b.csv"},
       {"/t/b.csv", " 60|", "/t/b.csv", "b's sort"}},
  };
  for (const Command& c : commands) {
    for (const bool replaced : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (replaced ? " replaced" : " kept"));
      PlankwrightState s;
      Open(s, "/t/a.csv");
      const RecentTexts recent = s.settings.RF;
      const RecentTexts recentWidths = s.settings.RW;
      const RecentTexts recentSorts = s.settings.RS;
      Seen seen;
      bool fitted = false;
      const bool loaded = c.run(
          s,
          [&] {
            seen = {s.table.FileName, s.ColWidths, s.settings.RF[0]};
            if (replaced && s.table.FileName == "/t/a.csv") s.table.FileName = "/t/c.csv";
            return replaced;
          },
          [&] {
            fitted = true;
            s.ColWidths = " 75|";
          });
      EXPECT_EQ(loaded, replaced);
      EXPECT_EQ(seen.fileName, c.seen.fileName);
      EXPECT_EQ(seen.colWidths, c.seen.colWidths);
      EXPECT_EQ(seen.firstRecent, c.seen.firstRecent);
      if (!replaced) {
        EXPECT_FALSE(fitted);
        EXPECT_EQ(s.table.FileName, "/t/a.csv");
        EXPECT_EQ(s.ColWidths, " 90|");
        EXPECT_EQ(s.settings.RF, recent);
        EXPECT_EQ(s.settings.RW, recentWidths);
        EXPECT_EQ(s.settings.RS, recentSorts);
        continue;
      }
      EXPECT_EQ(s.table.FileName, c.afterwards.fileName);
      EXPECT_EQ(s.ColWidths, c.afterwards.colWidths);
      EXPECT_EQ(s.settings.RF[0], c.afterwards.firstRecent);
      EXPECT_EQ(s.settings.RW[0], c.afterwards.colWidths);
      EXPECT_EQ(s.settings.RS[0], c.afterwards.firstSort);
      // The file open before stays in the list, after the new one.
      EXPECT_EQ(s.settings.RF[1], "/t/a.csv");
    }
  }
}

}  // namespace
}  // namespace plankwright
