// Both programs' commands on a filtered table do what they do on a table of the rows shown
// alone: the same random commands, sorts, undos and redos run on a file filtered by a text and
// on a file of the matching lines alone, through the runner as the windows run them. After
// every command the two show the same cells; the filtered table's save, its hidden lines taken
// out, is the other's save, and its hidden lines are the file's; its journal restores it.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "command_stubs.h"
#include "core/journal_keeper.h"
#include "core/recovery_journal.h"
#include "core/shown_rows.h"
#include "core/table.h"
#include "core/table_shape.h"
#include "grid/rules/command_runner.h"
#include "grid/rules/find.h"
#include "grid/rules/header_click.h"
#include "grid/rules/record_values.h"
#include "grid/rules/row_filter.h"
#include "grid/rules/sort.h"
#include "grid/rules/undo_command.h"
#include "plankwright/rules/record_commands.h"
#include "test_support.h"
#include "zellom/commands/clipboard_commands.h"
#include "zellom/commands/row_column_commands.h"
#include "zellom/commands/sort_commands.h"
#include "zellom/commands/undo_commands.h"
#include "zellom/rules/cell_content.h"

namespace {

using table::CommandResult;
using Host = table::testing::RunnerHost;
using table::Table;
using table::testing::NoArrows;
using Rows = std::vector<std::vector<std::string>>;

// 25 lines; the filter "keep" shows every fifth and the one three before it. The lines shown
// have quotes a writer would not write, so that a row written anew shows. The hidden lines
// hold "drop", which no command writes, and values like the others', so that the columns are
// typed for the sort as in the table without them.
std::string FileOf(bool hiddenToo) {
  std::string file = "id,\"name\",kind,amount\r\n";
  for (int i = 1; i <= 25; ++i) {
    const std::string n = std::to_string(i);
    const std::string amount = std::to_string(i * 7 % 11) + ".5";
    if (i % 5 == 0 || i % 5 == 2)
      file += n + ",\"Name " + n + "\",keep," + amount + "\r\n";
    else if (hiddenToo)
      file += n + ",Drop " + n + ",drop," + amount + "\r\n";
  }
  return file;
}

std::vector<std::string> LinesOf(const std::string& saved) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < saved.size();) {
    const size_t end = saved.find("\r\n", at);
    lines.push_back(saved.substr(at, end - at));
    at = end == std::string::npos ? saved.size() : end + 2;
  }
  return lines;
}

// The title line and the lines of the rows shown, or the lines of the hidden rows, of a save
// in which each line is a row.
std::vector<std::string> LinesShown(const Table& t, bool shown) {
  const std::vector<std::string> lines = LinesOf(table::FormatTable(t, t.Delimiter));
  const std::vector<uint8_t> mask = table::ShownMask(t);
  std::vector<std::string> out;
  for (size_t i = 0; i < lines.size(); ++i)
    if ((i == 0 || mask.at(i) != 0) == shown) out.push_back(lines[i]);
  return out;
}

Rows CellsOfRows(const Table& t, int32_t from, int32_t to) {
  Rows rows;
  for (int32_t r = from; r <= to; ++r) {
    rows.emplace_back();
    for (int32_t c = 1; c <= t.ColCount; ++c)
      rows.back().emplace_back(t.D.Cell(c, t.DX[static_cast<size_t>(r)]));
  }
  return rows;
}

Rows StoredCells(const Table& t) {
  Rows rows;
  for (int32_t s = 1; s <= t.RowCount; ++s) {
    rows.emplace_back();
    for (int32_t c = 1; c <= t.ColCount; ++c) rows.back().emplace_back(t.D.Cell(c, s));
  }
  return rows;
}

Rows ShownCells(const Table& t) { return CellsOfRows(t, 1, table::ShownRowCount(t)); }
Rows HiddenCells(const Table& t) { return CellsOfRows(t, table::ShownRowCount(t) + 1, t.RowCount); }

// The same commands on both tables: the filtered one and the one of the matching rows alone,
// both first sorted by `sort` (the filter then shows its rows sorted so). The filtered table
// keeps a recovery journal.
template <typename State>
class Pair {
 public:
  Pair(const table::testing::TempFolder& folder, table::Variant variant,
       const std::function<void(State&)>& sort)
      : hostFiltered_(filtered.table, filtered.undo),
        hostAlone_(alone.table, alone.undo),
        keeper_(folder.File("journals/")) {
    Load(filtered.table, folder.File("filtered.csv"), FileOf(true));
    Load(alone.table, folder.File("alone.csv"), FileOf(false));
    keeper_.Restart(filtered.table, true);
    filtered.table.Changes = &keeper_;
    sort(filtered);
    sort(alone);
    const CommandResult shown =
        table::FilterRowsCommand(filtered.table, filtered.sort, variant,
                                 table::RowFilter{.text = "keep", .column = 0, .options = {}});
    EXPECT_FALSE(shown.beep);
    hiddenAsRead_ = HiddenCells(filtered.table);
  }
  ~Pair() { filtered.table.Changes = nullptr; }
  Pair(const Pair&) = delete;
  Pair& operator=(const Pair&) = delete;

  void Run(const std::function<CommandResult(State&)>& command, bool step = true) {
    for (State* s : {&filtered, &alone}) {
      Host& host = s == &filtered ? hostFiltered_ : hostAlone_;
      table::RunCommand(host, {.undoName = step ? "Command" : ""}, [&] {
        CommandResult result = command(*s);
        // A refused delete or a title left as it was only marks the table changed, as the
        // command tables say.
        result.changed |= table::kMarkedChanged;
        return result;
      });
    }
  }
  bool Beeped() const { return hostFiltered_.Last().beep; }

  // The same view of the same cells; the hidden rows as read while no column changed.
  void ExpectSame(bool columnsAsRead) const {
    const Table& f = filtered.table;
    const Table& a = alone.table;
    std::string why;
    ASSERT_TRUE(table::TableIsConsistent(f, &why)) << why;
    ASSERT_TRUE(table::TableIsConsistent(a, &why)) << why;
    ASSERT_EQ(a.HiddenRows, 0);
    ASSERT_EQ(table::ShownRowCount(f), a.RowCount);
    // The hidden rows follow the rows shown in storage order.
    ASSERT_TRUE(std::is_sorted(f.DX.begin() + table::ShownRowCount(f) + 1, f.DX.end()));
    ASSERT_EQ(f.HeaderTitles, a.HeaderTitles);
    ASSERT_EQ(ShownCells(f), ShownCells(a));
    EXPECT_EQ(hostFiltered_.Last().beep, hostAlone_.Last().beep);
    EXPECT_EQ(f.Dirty, a.Dirty);
    if (columnsAsRead) {
      ASSERT_EQ(f.HiddenRows, static_cast<int32_t>(hiddenAsRead_.size()));
      ASSERT_EQ(HiddenCells(f), hiddenAsRead_);
    }
  }

  // The filtered table saves as the other with its hidden lines put back, those as read while
  // no column changed.
  void ExpectSameSave(bool columnsAsRead) const {
    EXPECT_EQ(LinesShown(filtered.table, true), LinesShown(alone.table, true));
    if (columnsAsRead) {
      std::vector<std::string> read;
      for (const std::string& line : LinesOf(FileOf(true)))
        if (line.find("drop") != std::string::npos) read.push_back(line);
      EXPECT_EQ(LinesShown(filtered.table, false), read);
    }
  }

  // The journal, replayed onto the file, gives the filtered table's cells.
  void ExpectJournalRestores() {
    ASSERT_TRUE(keeper_.FlushNow());
    Table restored;
    Load(restored, filtered.table.FileName, FileOf(true));
    (void)table::ReplayJournal(restored,
                               table::ReadJournal(keeper_.JournalPathFor(restored.FileName)));
    EXPECT_EQ(StoredCells(restored), StoredCells(filtered.table));
    EXPECT_EQ(restored.HeaderTitles, filtered.table.HeaderTitles);
  }

  State filtered;
  State alone;

 private:
  static void Load(Table& t, const std::string& path, const std::string& bytes) {
    t.FileName = path;
    table::testing::WriteBytes(path, bytes);
    ASSERT_TRUE(table::LoadFile(t).ok);
  }

  Host hostFiltered_;
  Host hostAlone_;
  table::JournalKeeper keeper_;
  Rows hiddenAsRead_;
};

class FilteredCommandsTest : public ::testing::Test {
 protected:
  int32_t Pick(int32_t low, int32_t high) {
    return std::uniform_int_distribution<int32_t>(low, high)(rng_);
  }
  // Undoes every step, then redoes every step, sorting now and then between; the two tables
  // agree throughout, and undone the filtered one is the file as read.
  template <typename State>
  void UndoAndRedoAll(Pair<State>& p, const std::function<CommandResult(State&, bool)>& undo,
                      const std::function<CommandResult(State&)>& sort, bool columns) {
    for (const bool redo : {false, true}) {
      for (int guard = 0; guard < 10000; ++guard) {
        if (Pick(0, 3) == 0) p.Run(sort, false);
        p.Run([&](State& s) { return undo(s, redo); }, false);
        ASSERT_NO_FATAL_FAILURE(p.ExpectSame(!columns));
        if (p.Beeped()) break;
      }
      if (!redo) {
        EXPECT_EQ(table::FormatTable(p.filtered.table, p.filtered.table.Delimiter), FileOf(true));
        EXPECT_EQ(table::FormatTable(p.alone.table, p.alone.table.Delimiter), FileOf(false));
      }
      p.ExpectSameSave(!columns);
    }
  }

  table::testing::TempFolder folder_;
  std::mt19937 rng_{25};
  NoArrows arrows_;
};

TEST_F(FilteredCommandsTest, ZellomCommandsOnTheRowsShownAreCommandsOnThoseRowsAlone) {
  using zellom::BlockRect;
  using State = zellom::ZellomState;
  for (int run = 0; run < 16; ++run) {
    SCOPED_TRACE(run);
    // Every other run changes no column, so that the hidden lines stay as read.
    const bool columns = run % 2 == 1;
    // Half the runs filter a table sorted by its amounts, which repeat.
    Pair<State> p(folder_, table::Variant::Zellom, [&](State& s) {
      if (run % 4 >= 2) zellom::SortByHeaderClick(s, 3, false, arrows_);
    });
    ASSERT_NO_FATAL_FAILURE(p.ExpectSame(true));
    BlockRect b{};
    int32_t number = 0;
    // A sort types its columns from every row stored, the hidden ones too. Once columns
    // move, the hidden rows' cells stand in other columns than they were typed with, so that a
    // column may be typed otherwise than without them: those runs show storage order only.
    const auto sort = [&](State& s) {
      if (columns || number % 3 == 0) return zellom::UnSortRows(s, arrows_), CommandResult();
      zellom::SortByHeaderClick(s, number % s.table.ColCount, number % 2 == 1, arrows_);
      return CommandResult();
    };
    const auto undo = [](State& s, bool redo) {
      return redo ? zellom::RedoCommand(s) : zellom::UndoCommand(s);
    };
    const std::function<CommandResult(State&)> commands[] = {
        [&](State& s) {
          return (void)zellom::CopyBlocks(s, zellom::CopyAction::Cut), CommandResult();
        },
        [&](State& s) {
          return (void)zellom::CopyBlocks(s, zellom::CopyAction::Delete), CommandResult();
        },
        [&](State& s) {
          return (void)zellom::PasteBlockText(s, "p|q|\r\nr|s|\r\n"), CommandResult();
        },
        [&](State& s) {
          return (void)zellom::FormatCells(s.table, s.selection,
                                           static_cast<zellom::FormatKind>(number % 4),
                                           std::chrono::system_clock::time_point()),
                 CommandResult();
        },
        [&](State& s) { return (void)zellom::FillRowDown(s.table, s.selection), CommandResult(); },
        [&](State& s) {
          return (void)zellom::FillColumnRight(s.table, s.selection), CommandResult();
        },
        [&](State& s) { return zellom::ShapeCommandOutcome(zellom::InsertBlockRows(s)); },
        [&](State& s) { return zellom::ShapeCommandOutcome(zellom::DeleteBlockRows(s)); },
        [&](State& s) {
          // A committed typed edit of the current cell.
          Table& t = s.table;
          const int32_t row = t.DX[static_cast<size_t>(t.CurrentRow) + 1];
          if (t.D.SetCell(t.CurrentCol + 1, row, "typed" + std::to_string(number))) {
            table::NoteCellChanged(t, t.CurrentCol + 1, row);
            t.Dirty = 1;
          }
          return CommandResult();
        },
        [&](State& s) { return zellom::KeepSortedOrder(s, arrows_), CommandResult(); },
        [&](State& s) { return undo(s, false); },
        [&](State& s) { return undo(s, true); },
        [&](State& s) {
          s.selection.HeaderColumn = b.FromCol;
          return (void)zellom::SetHeaderText(s, "T" + std::to_string(number)), CommandResult();
        },
        [&](State& s) { return zellom::ShapeCommandOutcome(zellom::InsertBlockColumns(s)); },
        [&](State& s) { return zellom::ShapeCommandOutcome(zellom::DeleteBlockColumns(s)); },
    };
    const size_t kinds = std::size(commands) - (columns ? 0 : 3);
    for (int i = 0; i < 60; ++i) {
      const Table& t = p.alone.table;
      const int32_t rows = t.RowCount;
      const int32_t r = Pick(0, rows - 1);
      const int32_t c = Pick(0, t.ColCount - 1);
      b = BlockRect{c, r, Pick(c, t.ColCount - 1), Pick(r, rows - 1)};
      if (Pick(0, 5) == 0) b = BlockRect{0, 0, t.ColCount - 1, rows - 1};
      number = Pick(0, 99);
      size_t which = static_cast<size_t>(Pick(0, static_cast<int32_t>(kinds) - 1));
      // Deleting every row shown leaves the filtered table the hidden rows, where the other
      // has none to leave.
      if (which == 7 && b.FromRow == 0 && b.ToRow == rows - 1) {
        if (rows == 1) which = 6;
        b.ToRow = b.FromRow;
      }
      if (Pick(0, 4) == 0) p.Run(sort, false);
      p.Run([&](State& s) {
        s.selection.Blocks = {{}, b};
        s.table.CurrentRow = b.FromRow;
        s.table.CurrentCol = b.FromCol;
        return commands[which](s);
      });
      ASSERT_NO_FATAL_FAILURE(p.ExpectSame(!columns)) << "after command " << which;
    }
    p.ExpectSameSave(!columns);
    p.ExpectJournalRestores();
    ASSERT_NO_FATAL_FAILURE(UndoAndRedoAll<State>(p, undo, sort, columns));
    p.ExpectJournalRestores();
  }
}

TEST_F(FilteredCommandsTest, PlankwrightCommandsOnTheRowsShownAreCommandsOnThoseRowsAlone) {
  using State = plankwright::PlankwrightState;
  for (int run = 0; run < 16; ++run) {
    SCOPED_TRACE(run);
    const bool columns = run % 2 == 1;
    Pair<State> p(folder_, table::Variant::Plankwright, [&](State& s) {
      if (run % 4 >= 2)
        (void)table::HeaderClickCommand(s.table, s.sort, 4, false, table::Variant::Plankwright,
                                        arrows_);
    });
    ASSERT_NO_FATAL_FAILURE(p.ExpectSame(true));
    int32_t number = 0;
    const auto sort = [&](State& s) {
      if (columns || number % 3 == 0)
        return table::UnSort(s.table, s.sort, arrows_), CommandResult();
      return table::HeaderClickCommand(s.table, s.sort, 1 + number % s.table.ColCount, false,
                                       table::Variant::Plankwright, arrows_);
    };
    const auto undo = [](State& s, bool redo) {
      return table::UndoStepCommand(s.table, s.sort, table::Variant::Plankwright, s.undo, redo);
    };
    const std::function<CommandResult(State&)> commands[] = {
        [&](State& s) { return plankwright::RecordChangeOutcome(plankwright::InsertRecordRow(s)); },
        [&](State& s) { return plankwright::RecordChangeOutcome(plankwright::DeleteRecordRow(s)); },
        [&](State& s) {
          return plankwright::RecordChangeOutcome(plankwright::MoveRecordRow(s, number % 2 == 1));
        },
        [&](State& s) {
          // The Edit Record dialog's write-back of two fields.
          Table& t = s.table;
          auto values = table::OpenRecordValues(t, t.CurrentRow);
          if (!values) return CommandResult();
          table::CommitFieldText(*values, 1, "edited" + std::to_string(number));
          table::CommitFieldText(*values, t.ColCount, "");
          return (void)table::WriteBackRecord(t, *values), CommandResult();
        },
        [&](State& s) {
          s.table.CurrentCol = number % s.table.ColCount;
          return (void)table::ReplaceInCurrentCell(s.table, "a", "AA"), CommandResult();
        },
        [&](State& s) {
          return table::SortOriginalData(s.table, s.sort, arrows_), CommandResult();
        },
        [&](State& s) { return undo(s, false); },
        [&](State& s) { return undo(s, true); },
        [&](State& s) {
          return (void)plankwright::SetHeaderTitle(s, "T" + std::to_string(number)),
                 CommandResult();
        },
        [&](State& s) {
          return plankwright::RecordChangeOutcome(plankwright::InsertRecordColumn(s));
        },
        [&](State& s) {
          return plankwright::RecordChangeOutcome(plankwright::DeleteRecordColumn(s));
        },
    };
    const size_t kinds = std::size(commands) - (columns ? 0 : 2);
    for (int i = 0; i < 60; ++i) {
      const Table& t = p.alone.table;
      const int32_t row = Pick(0, t.RowCount - 1);
      const int32_t column = Pick(1, t.ColCount);
      number = Pick(0, 99);
      size_t which = static_cast<size_t>(Pick(0, static_cast<int32_t>(kinds) - 1));
      // Deleting the one row shown leaves the filtered table the hidden rows; the other
      // refuses.
      if (which == 1 && t.RowCount == 1) which = 0;
      if (Pick(0, 4) == 0) p.Run(sort, false);
      p.Run([&](State& s) {
        s.table.CurrentRow = row;
        s.ContextColumn = column;
        return commands[which](s);
      });
      ASSERT_NO_FATAL_FAILURE(p.ExpectSame(!columns)) << "after command " << which;
    }
    p.ExpectSameSave(!columns);
    p.ExpectJournalRestores();
    ASSERT_NO_FATAL_FAILURE(UndoAndRedoAll<State>(p, undo, sort, columns));
    p.ExpectJournalRestores();
  }
}

}  // namespace
