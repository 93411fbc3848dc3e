// Undo and redo of both programs' commands, run through the one runner as the windows run them,
// on a table read from a file, with sorts and unsorts between them.

#include "zellom/commands/undo_commands.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>

#include "command_stubs.h"
#include "core/code_page_conversion.h"
#include "core/table.h"
#include "grid/rules/command_runner.h"
#include "grid/rules/find.h"
#include "grid/rules/header_click.h"
#include "grid/rules/record_values.h"
#include "grid/rules/sort.h"
#include "grid/rules/undo_command.h"
#include "plankwright/rules/record_commands.h"
#include "test_support.h"
#include "zellom/commands/clipboard_commands.h"
#include "zellom/commands/row_column_commands.h"
#include "zellom/commands/sort_commands.h"
#include "zellom/rules/cell_content.h"

namespace {

using table::CommandResult;
using Host = table::testing::RunnerHost;
using table::testing::NoArrows;

// The commands here are the state's functions without their command-table rows, which say
// when a command only marks the table changed (a refused delete, a title left as it was).
std::function<CommandResult()> Marking(const std::function<CommandResult()>& command) {
  // The command is captured by value, so the wrapper may outlive the function it was given. The
  // mark is added with OR, which keeps the flags the command set itself.
  return [command] {
    CommandResult result = command();
    result.changed |= table::kMarkedChanged;
    return result;
  };
}

// The saved text is compared along with the cells because equal cells can still be written with
// other quotes.
struct Stored {
  std::vector<std::vector<std::string>> cells;
  std::vector<std::string> titles;
  std::string saved;
  bool operator==(const Stored&) const = default;
};

Stored StoredOf(const table::Table& t) {
  Stored s;
  // Cells are read by stored row, not through the display order in DX, so a sort alone does not
  // change them.
  for (int32_t r = 1; r <= t.RowCount; ++r) {
    s.cells.emplace_back();
    for (int32_t c = 1; c <= t.ColCount; ++c) s.cells.back().emplace_back(t.D.Cell(c, r));
  }
  s.titles = t.HeaderTitles;
  s.saved = table::FormatTable(t, t.Delimiter);
  return s;
}

// gtest finds this by its name and type when a comparison fails, and shows the text a save would
// write.
void PrintTo(const Stored& s, std::ostream* out) { *out << "\n" << s.saved; }

// Quotes a writer would not write, a Windows-1252 byte, amounts to format.
const char kFile[] =
    "id,\"name\",amount,note\r\n"
    "1,\"Ann\",10,na\xEFve\r\n"
    "2,Bob,7.5,\"a,b\"\r\n"
    "3,\"Cy\",1200,x\r\n"
    "4,Di,3,\"y\"\r\n"
    "5,Ed,-2,z\r\n"
    "6,Flo,44,w\r\n"
    "7,Gus,0.25,v\r\n";

class UndoCommandsTest : public ::testing::Test {
 protected:
  void Load(table::Table& t) {
    t.FileName = folder_.File("t.csv");
    table::testing::WriteBytes(t.FileName, kFile);
    ASSERT_TRUE(table::LoadFile(t).ok);
  }
  // Both ends can be drawn, and low must not be above high.
  int32_t Pick(int32_t low, int32_t high) {
    return std::uniform_int_distribution<int32_t>(low, high)(rng_);
  }
  // Undoes every step, sorting now and then between, and checks the table as read; then redoes
  // every step and checks the table as it was last.
  template <typename Sort>
  void UndoAndRedoAll(Host& host, table::Table& t, const Stored& read, const Stored& last,
                      const std::function<CommandResult(bool)>& undo, Sort sort) {
    // The second round starts from a table that was redone, so it also shows that redo puts back
    // steps that can be undone again.
    for (int round = 0; round < 2; ++round) {
      for (int guard = 0; guard < 10000; ++guard) {
        // A sort comes before about one undo in four. If it lost steps, the walk would end early
        // and the comparison after it would fail.
        if (Pick(0, 3) == 0) table::RunCommand(host, {}, sort);
        table::RunCommand(host, {}, [&] { return undo(false); });
        // The beep says that no step is left. The guard only ends a walk that would never beep.
        if (host.Last().beep) break;
      }
      ASSERT_EQ(StoredOf(t), read);
      // Back at the file's contents, the table must also count as unchanged.
      EXPECT_EQ(t.Dirty, 0);
      for (int guard = 0; guard < 10000; ++guard) {
        if (Pick(0, 3) == 0) table::RunCommand(host, {}, sort);
        table::RunCommand(host, {}, [&] { return undo(true); });
        if (host.Last().beep) break;
      }
      ASSERT_EQ(StoredOf(t), last);
      EXPECT_EQ(t.Dirty, 1);
    }
  }

  table::testing::TempFolder folder_;
  // The fixed seed repeats the same draws for each test, as gtest builds a new fixture every time.
  // Within a test the generator runs on, so the runs differ.
  std::mt19937 rng_{11};
  NoArrows arrows_;
};

TEST_F(UndoCommandsTest, ZellomRandomCommandsUndoToTheFileAndRedoToTheEnd) {
  using zellom::BlockRect;
  for (int run = 0; run < 12; ++run) {
    SCOPED_TRACE(run);
    zellom::ZellomState s;
    Load(s.table);
    table::Table& t = s.table;
    Host host(t, s.undo);
    const Stored read = StoredOf(t);
    // Before anything is changed, the table must save as exactly the bytes it was read from. This
    // also stops the test after a failed Load, whose own ASSERT leaves only Load.
    ASSERT_EQ(read.saved, kFile);
    const auto randomBlock = [&] {
      const int32_t r = Pick(0, t.RowCount - 1);
      const int32_t c = Pick(0, t.ColCount - 1);
      // The far corner is drawn from the near one upward, so the block is never inverted and stays
      // inside the table. With 4 columns and c = 2, it ends at column 2 or 3.
      return BlockRect{c, r, Pick(c, t.ColCount - 1), Pick(r, t.RowCount - 1)};
    };
    const auto sort = [&] {
      // One draw in three unsorts; the others click a header, counted from 0 here.
      if (Pick(0, 2) == 0) return zellom::UnSortRows(s, arrows_), CommandResult();
      zellom::SortByHeaderClick(s, Pick(0, t.ColCount - 1), Pick(0, 1) == 1, arrows_);
      return CommandResult();
    };
    const std::function<CommandResult()> commands[] = {
        [&] { return (void)zellom::CopyBlocks(s, zellom::CopyAction::Cut), CommandResult(); },
        [&] { return (void)zellom::CopyBlocks(s, zellom::CopyAction::Delete), CommandResult(); },
        [&] { return (void)zellom::PasteBlockText(s, "p|q|\r\nr|s|\r\n"), CommandResult(); },
        [&] {
          const auto kind = static_cast<zellom::FormatKind>(Pick(0, 3));
          return (void)zellom::FormatCells(t, s.selection, kind,
                                           std::chrono::system_clock::time_point()),
                 CommandResult();
        },
        [&] { return (void)zellom::FillRowDown(t, s.selection), CommandResult(); },
        [&] { return (void)zellom::FillColumnRight(t, s.selection), CommandResult(); },
        [&] { return zellom::ShapeCommandOutcome(zellom::InsertBlockRows(s)); },
        [&] { return zellom::ShapeCommandOutcome(zellom::DeleteBlockRows(s)); },
        [&] { return zellom::ShapeCommandOutcome(zellom::InsertBlockColumns(s)); },
        [&] { return zellom::ShapeCommandOutcome(zellom::DeleteBlockColumns(s)); },
        [&] {
          // The title command works on HeaderColumn, which the loop below does not set.
          s.selection.HeaderColumn = Pick(0, t.ColCount - 1);
          return (void)zellom::SetHeaderText(s, "T" + std::to_string(Pick(0, 99))), CommandResult();
        },
        [&] {
          // A committed typed edit of the current cell.
          const int32_t row = t.DX[static_cast<size_t>(t.CurrentRow) + 1];
          // The change is noted and the table marked only when the store took the text.
          if (t.D.SetCell(t.CurrentCol + 1, row, "typed" + std::to_string(Pick(0, 9)))) {
            table::NoteCellChanged(t, t.CurrentCol + 1, row);
            t.Dirty = 1;
          }
          return CommandResult();
        },
        [&] { return zellom::KeepSortedOrder(s, arrows_), CommandResult(); },
        [&] { return (void)table::ConvertToUtf8(t), CommandResult(); },
        [&] { return zellom::UndoCommand(s); },
        [&] { return zellom::RedoCommand(s); },
    };
    for (int i = 0; i < 60; ++i) {
      const BlockRect b = randomBlock();
      // The chosen block goes into slot 1, behind an empty one in slot 0.
      s.selection.Blocks = {{}, b};
      t.CurrentRow = b.FromRow;
      t.CurrentCol = b.FromCol;
      // Sorting before about one command in five lets steps be recorded under different row
      // orders.
      if (Pick(0, 4) == 0) table::RunCommand(host, {}, sort);
      const size_t which = static_cast<size_t>(Pick(0, std::size(commands) - 1));
      // Undo and redo are in the list too, so new commands also follow steps that were just
      // undone.
      table::RunCommand(host, {.undoName = "Command"}, Marking(commands[which]));
      std::string why;
      // Checking after every command makes the test stop at the one that broke the table, not at
      // the end of the run.
      ASSERT_TRUE(table::TableIsConsistent(t, &why)) << why;
    }
    // A last change, so that the end is a changed table.
    table::RunCommand(host, {}, commands[1]);
    // Without a step to undo there is no changed end state, which UndoAndRedoAll expects after its
    // redos.
    if (!s.undo.CanUndo()) continue;
    const Stored last = StoredOf(t);
    UndoAndRedoAll(
        host, t, read, last,
        [&](bool redo) { return redo ? zellom::RedoCommand(s) : zellom::UndoCommand(s); }, sort);
  }
}

TEST_F(UndoCommandsTest, PlankwrightRandomCommandsUndoToTheFileAndRedoToTheEnd) {
  for (int run = 0; run < 12; ++run) {
    SCOPED_TRACE(run);
    plankwright::PlankwrightState s;
    Load(s.table);
    table::Table& t = s.table;
    Host host(t, s.undo);
    const Stored read = StoredOf(t);
    const auto sort = [&] {
      if (Pick(0, 2) == 0) return table::UnSort(t, s.sort, arrows_), CommandResult();
      // The header column counts from 1 here, while the Zellom test draws it from 0.
      return table::HeaderClickCommand(t, s.sort, Pick(1, t.ColCount), false,
                                       table::Variant::Plankwright, arrows_);
    };
    // The same function serves the random commands and the full walk at the end.
    const auto undo = [&](bool redo) {
      return table::UndoStepCommand(t, s.sort, table::Variant::Plankwright, s.undo, redo);
    };
    const std::function<CommandResult()> commands[] = {
        [&] { return plankwright::RecordChangeOutcome(plankwright::InsertRecordRow(s)); },
        [&] { return plankwright::RecordChangeOutcome(plankwright::DeleteRecordRow(s)); },
        [&] {
          return plankwright::RecordChangeOutcome(plankwright::MoveRecordRow(s, Pick(0, 1) == 1));
        },
        [&] { return plankwright::RecordChangeOutcome(plankwright::InsertRecordColumn(s)); },
        [&] { return plankwright::RecordChangeOutcome(plankwright::DeleteRecordColumn(s)); },
        [&] {
          return (void)plankwright::SetHeaderTitle(s, "T" + std::to_string(Pick(0, 99))),
                 CommandResult();
        },
        [&] {
          // The Edit Record dialog's write-back of two fields.
          auto values = table::OpenRecordValues(t, t.CurrentRow);
          // Without a record for the current row, the command ends and changes nothing.
          if (!values) return CommandResult();
          table::CommitFieldText(*values, 1, "edited" + std::to_string(Pick(0, 9)));
          // The last field is emptied. In a table of one column this is field 1 again, and the
          // empty text wins.
          table::CommitFieldText(*values, t.ColCount, "");
          return (void)table::WriteBackRecord(t, *values), CommandResult();
        },
        [&] {
          // The loop draws only a row and a context column, so the replace picks its own cell,
          // counted from 0.
          t.CurrentCol = Pick(0, t.ColCount - 1);
          return (void)table::ReplaceInCurrentCell(t, "a", "AA"), CommandResult();
        },
        [&] { return table::SortOriginalData(t, s.sort, arrows_), CommandResult(); },
        [&] { return (void)table::ConvertToUtf8(t), CommandResult(); },
        [&] { return undo(false); },
        [&] { return undo(true); },
    };
    for (int i = 0; i < 60; ++i) {
      // The row counts from 0 and the context column from 1.
      t.CurrentRow = Pick(0, t.RowCount - 1);
      s.ContextColumn = Pick(1, t.ColCount);
      if (Pick(0, 4) == 0) table::RunCommand(host, {}, sort);
      const size_t which = static_cast<size_t>(Pick(0, std::size(commands) - 1));
      table::RunCommand(host, {.undoName = "Command"}, Marking(commands[which]));
      std::string why;
      ASSERT_TRUE(table::TableIsConsistent(t, &why)) << why;
    }
    // The closing command is entry 6 of the list, the record write-back, here on the first shown
    // row. A new entry placed before it would shift that index.
    t.CurrentRow = 0;
    table::RunCommand(host, {}, commands[6]);
    if (!s.undo.CanUndo()) continue;
    const Stored last = StoredOf(t);
    UndoAndRedoAll(host, t, read, last, undo, sort);
  }
}

// The status line names what was undone and redone, with the size of a block.
TEST_F(UndoCommandsTest, TheStatusNamesTheStep) {
  zellom::ZellomState s;
  Load(s.table);
  Host host(s.table, s.undo);
  // The block is given as first column, first row, last column, last row: columns 1 to 2 and rows
  // 0 to 2, which the status reports as 3 x 2, rows first.
  s.selection.Blocks = {{}, {1, 0, 2, 2}};
  table::RunCommand(host, {.undoName = "Paste"}, [&] {
    return (void)zellom::PasteBlockText(s, "a|b|\r\nc|d|\r\ne|f|\r\n"), CommandResult();
  });
  // The undo itself runs without a name; the status takes "Paste" from the step.
  table::RunCommand(host, {}, [&] { return zellom::UndoCommand(s); });
  EXPECT_EQ(host.Last().status, "Undone: Paste (3 x 2 cells)");
  table::RunCommand(host, {}, [&] { return zellom::RedoCommand(s); });
  EXPECT_EQ(host.Last().status, "Redone: Paste (3 x 2 cells)");
  // The only step is already redone, so this redo has nothing to do and must beep, the sign on
  // which UndoAndRedoAll ends its walks.
  table::RunCommand(host, {}, [&] { return zellom::RedoCommand(s); });
  EXPECT_TRUE(host.Last().beep);
}

}  // namespace
