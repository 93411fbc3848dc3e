// The Zellom window on a large table: how long the start-up takes until the first rows are
// painted, binding, fitting the columns, a reload (with the longest the window went without
// its events, and the memory around it) and jumping to the last row take, and a screenshot of
// what it shows.
//   zellom_gui_bench [--screenshot PNG] [FILE]
//   zellom_gui_bench --check-fit FILE
//   zellom_gui_bench --long-cell-keys N [FILE]
//   zellom_gui_bench [--check-fit] --mixed ROWS     a generated table of mixed scripts
//   zellom_gui_bench --wide COLUMNS                 a generated table of many columns
//   zellom_gui_bench --content [FILE]               also the cell content commands on Ctrl+A
//   zellom_gui_bench --find TEXT [--stop-after MS] [--sorted] [--regex] [--count]
//                    [--replace-all WITH] FILE      a search from the first cell in the dialog;
//                                                   sorted by the second column first, as a
//                                                   pattern, then Count and Replace All
//   zellom_gui_bench --row-column FILE              the row and column commands only
//   zellom_gui_bench --long-commands [--paste-all | --cut-delete] FILE
//                                                   the block commands on Ctrl+A, watched; also
//                                                   a paste of every row, or only Copy, Cut and
//                                                   Delete
//   zellom_gui_bench --no-journal ...               without the recovery journal, for its cost
//   zellom_gui_bench --plain-reload FILE            no reload after deleting every cell
//   zellom_gui_bench --filter TEXT [--filter-column N] FILE
//                                                   the row filter, then keys on the rows shown
// Without FILE the window shows its sample table. --check-fit also measures every cell, to
// compare the fitted column widths with a full scan. --long-cell-keys also types N characters
// into a cell of 100,000 and one of 1,000,000 bytes, in the in-place and the fixed editor, then
// moves the cursor N characters left, and reports the time a key and how much the edit store
// grew. --row-column times
// "Rows ..." > "Insert" and "Delete" at row 5 and "Columns ..." > "Insert" and "Delete" through
// the commands, unsorted and sorted, with the peak memory each adds. --long-commands runs Copy,
// Cut, Undo, Delete, Undo, Cut and Delete stopped by ESC at 90%, Paste of a million rows
// (--paste-all: and of every row), the number formats, the three fills and Sort Original Data from
// the event loop, as a click would, and reports for each the longest the window went without its
// events (frozen_ms), the peak memory it added and the progress the status line showed. --filter
// shows only the rows that match TEXT (in column N) and times that, then the arrow keys, Page
// Down, Ctrl+End and scrolling on the rows shown. Run it headless with QT_QPA_PLATFORM=offscreen.

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "core/code_page.h"
#include "core/program_folder.h"
#include "core/settings.h"
#include "core/table.h"
#include "grid/rules/column_widths.h"
#include "grid/rules/row_filter.h"
#include "platform/scripted_ui_services.h"
#include "window_watch.h"
#include "zellom/commands/commands.h"
#include "zellom/rules/selection.h"
#include "zellom/window/main_window.h"

namespace {

using bench::ResetPeakMemory;
using bench::StatusMegabytes;

// Cells of many scripts beside plain ASCII in the same columns, with widths that vary from
// row to row: CJK, combining marks, emoji, tabs, line breaks, accented Latin.
std::string MixedTable(int rows) {
  static const char* const kPieces[] = {"m",
                                        "i",
                                        "W",
                                        "7",
                                        "\xE6\xBC\xA2",
                                        "\xE5\xAD\x97",
                                        "e\xCC\x81",
                                        "W\xCC\x81\xCC\xA3",
                                        "\xF0\x9F\x98\x80",
                                        "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD",
                                        "\t",
                                        "\xC3\xA9",
                                        "\xC3\x86",
                                        "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85",
                                        "\xE0\xA4\xA8\xE0\xA4\xAE",
                                        "\xE2\x80\x94"};
  std::string out = "ascii,mostly ascii,cjk,combining,emoji,tabs and breaks,latin,everything\r\n";
  uint64_t state = 88172645463325252ull;
  const auto next = [&] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  const auto cell = [&](const std::vector<int>& pieces, int longest) {
    std::string text;
    const int n = static_cast<int>(next() % static_cast<uint64_t>(longest)) + 1;
    for (int i = 0; i < n; ++i) text += kPieces[pieces[next() % pieces.size()]];
    return "\"" + text + "\"";
  };
  for (int r = 0; r < rows; ++r) {
    const bool rare = next() % 97 == 0;
    out += cell({0, 1, 2, 3}, 14) + ",";
    out += (rare ? cell({4, 5, 8, 12}, 9) : cell({0, 1, 2, 3}, 12)) + ",";
    out += cell({4, 5, 0}, 10) + ",";
    out += cell({6, 7, 0, 1}, 12) + ",";
    out += cell({8, 9, 0}, 8) + ",";
    out +=
        (rare ? std::string("\"mm\r\n") + cell({0, 10}, 20).substr(1) : cell({0, 1, 10}, 10)) + ",";
    out += cell({11, 12, 0, 2}, 12) + ",";
    out += cell({0, 1, 2, 4, 6, 8, 10, 12, 13, 14, 15}, 10) + "\r\n";
  }
  return out;
}

// Runs one command on the last block `block` as the user would, after the grid was painted,
// and reports its time with the grid painted again, and the memory it held at its peak beyond
// what was resident before.
void TimeCommand(zellom::MainWindow& window, const char* name, int command,
                 const zellom::BlockRect& block) {
  table::Table& t = window.State().table;
  zellom::Selection& s = window.State().selection;
  s.Blocks = {{}, block};
  s.ActiveBlock = 1;
  t.CurrentRow = block.FromRow;
  t.CurrentCol = block.FromCol;
  window.Grid()->viewport()->repaint();
  ResetPeakMemory();
  const double before = StatusMegabytes("VmRSS");
  QElapsedTimer clock;
  clock.start();
  window.Dispatch(command);
  window.Grid()->viewport()->repaint();
  const double seconds = clock.nsecsElapsed() / 1e9;
  std::printf("%-34s %7.3f s   peak +%6.0f MB   (%d rows x %d columns after)\n", name, seconds,
              StatusMegabytes("VmHWM") - before, t.RowCount, t.ColCount);
}

void RowColumnBench(zellom::MainWindow& window) {
  table::Table& t = window.State().table;
  std::printf("cell handles %.0f MB\n", t.D.HandleBytes() / 1048576.0);
  QElapsedTimer clock;
  clock.start();
  (void)table::ClassifyColumns(t, table::Variant::Zellom);
  std::printf("%-34s %7.3f s   (part of a column delete that sorts again)\n", "typing the columns",
              clock.nsecsElapsed() / 1e9);
  const zellom::BlockRect row5{0, 4, 0, 4};
  const zellom::BlockRect column5{4, 0, 4, 0};
  const auto commands = [&](const char* order) {
    const std::string prefix = std::string(order) + ": ";
    TimeCommand(window, (prefix + "Rows > Insert at row 5").c_str(), zellom::kCmdInsertRows, row5);
    TimeCommand(window, (prefix + "Rows > Delete at row 5").c_str(), zellom::kCmdDeleteRows, row5);
    TimeCommand(window, (prefix + "Columns > Insert at 5").c_str(), zellom::kCmdInsertColumns,
                column5);
    TimeCommand(window, (prefix + "Columns > Delete at 5").c_str(), zellom::kCmdDeleteColumns,
                column5);
  };
  commands("unsorted");
  // Sorted by two columns: deleting the second key sorts again by the first.
  clock.restart();
  emit window.Grid()->ColumnClicked(0, Qt::NoModifier);
  emit window.Grid()->ColumnClicked(1, Qt::ShiftModifier);
  std::printf("%-34s %7.3f s\n", "sort by columns 1 and 2", clock.nsecsElapsed() / 1e9);
  commands("sorted");
  TimeCommand(window, "sorted: delete the second key", zellom::kCmdDeleteColumns, {1, 0, 1, 0});
}

// Runs `command` from the event loop as a click would, with a timer ticking every 10 ms
// meanwhile: how long it took, the longest gap between ticks (how long the window could not
// paint or scroll), the peak memory it added over what was resident before, and the last
// progress the status line showed. With `escAt`, ESC is pressed once the progress reaches that
// many percent.
void WatchCommand(zellom::MainWindow& window, const char* name, int command, int escAt = 0) {
  ResetPeakMemory();
  const double before = StatusMegabytes("VmRSS");
  QElapsedTimer clock;
  QElapsedTimer gap;
  qint64 longestGap = 0;
  QString progress;
  QTimer sampler;
  sampler.setInterval(10);
  QObject::connect(&sampler, &QTimer::timeout, [&] {
    longestGap = std::max(longestGap, gap.restart());
    if (window.StatusText(3).contains(QLatin1Char('%'))) progress = window.StatusText(3);
    const qsizetype percent = progress.indexOf(QLatin1Char('%'));
    if (escAt > 0 && percent > 0 &&
        progress.left(percent).section(QLatin1Char(' '), -1).toInt() >= escAt) {
      QTest::keyClick(window.Grid(), Qt::Key_Escape);
      escAt = -escAt;
    }
  });
  bool done = false;
  double seconds = 0;
  QTimer::singleShot(0, &window, [&] {
    gap.start();
    sampler.start();
    clock.start();
    window.Dispatch(command);
    window.Grid()->viewport()->repaint();
    seconds = clock.nsecsElapsed() / 1e9;
    longestGap = std::max(longestGap, gap.elapsed());
    sampler.stop();
    done = true;
  });
  while (!done) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  std::printf("%-24s %7.3f s   frozen_ms %6lld   peak +%6.0f MB   progress \"%s\"%s\n", name,
              seconds, static_cast<long long>(longestGap), StatusMegabytes("VmHWM") - before,
              progress.trimmed().toUtf8().constData(), escAt < 0 ? "   ESC pressed" : "");
}

void LongCommandsBench(zellom::MainWindow& window, table::ScriptedUiServices& ui, bool pasteAll,
                       bool cutOnly) {
  table::Table& t = window.State().table;
  table::GridView* grid = window.Grid();
  grid->setFocus();
  const auto all = [&] { QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier); };
  const auto fresh = [&] {
    t.Dirty = 0;
    window.Dispatch(zellom::kCmdReload);
  };
  all();
  WatchCommand(window, "ctrl_a_copy", zellom::kCmdCopy);
  std::printf("copied_text_mb %.1f   (UTF-16, as the clipboard holds it)\n",
              ui.clipboard.size() * 2 / 1048576.0);
  ui.clipboard.clear();
  all();
  WatchCommand(window, "ctrl_a_cut", zellom::kCmdCut);
  ui.clipboard.clear();
  WatchCommand(window, "undo_cut", zellom::kCmdUndo);
  // The cut of a big table may have been more than its undo could keep: the file's cells again.
  fresh();
  all();
  WatchCommand(window, "ctrl_a_delete", zellom::kCmdDelete);
  WatchCommand(window, "undo_delete", zellom::kCmdUndo);
  fresh();
  // ESC late in the emptying: every cell is put back.
  all();
  WatchCommand(window, "ctrl_a_cut_esc_at_90", zellom::kCmdCut, 90);
  all();
  WatchCommand(window, "ctrl_a_delete_esc_at_90", zellom::kCmdDelete, 90);
  std::printf("after_esc dirty %d   first cell \"%s\"\n", t.Dirty,
              std::string(t.D.Cell(1, 1)).c_str());
  if (cutOnly) return;
  // A million rows of every column pasted one row lower, so that every cell changes.
  const int32_t pasteRows = std::min(t.RowCount, 1'000'000);
  window.State().selection.Blocks = {{}, {0, 0, t.ColCount - 1, pasteRows - 1}};
  window.Dispatch(zellom::kCmdCopy);
  window.State().selection.Blocks = {{}, {0, 1, 0, 1}};
  WatchCommand(window, "paste_1m_rows", zellom::kCmdPaste);
  ui.clipboard.clear();
  if (pasteAll) {
    // Every row, one row lower.
    fresh();
    all();
    window.Dispatch(zellom::kCmdCopy);
    window.State().selection.Blocks = {{}, {0, 1, 0, 1}};
    WatchCommand(window, "paste_all_rows", zellom::kCmdPaste);
    ui.clipboard.clear();
  }
  fresh();
  all();
  WatchCommand(window, "ctrl_a_format_number", zellom::kCmdFormatNumber);
  fresh();
  all();
  WatchCommand(window, "ctrl_a_format_currency", zellom::kCmdFormatCurrency);
  fresh();
  all();
  WatchCommand(window, "ctrl_a_fill_row_down", zellom::kCmdFillRowDown);
  fresh();
  all();
  WatchCommand(window, "ctrl_a_fill_column_right", zellom::kCmdFillColumnRight);
  fresh();
  all();
  WatchCommand(window, "ctrl_a_fill_corner_all", zellom::kCmdFillCornerAll);
  fresh();
  emit grid->ColumnClicked(1, Qt::NoModifier);
  WatchCommand(window, "sort_original_data", zellom::kCmdSortOriginalData);
  t.Dirty = 0;
}

// COLUMNS short columns and a few rows.
// Each key handled and painted, as a user presses it, `times` times.
void TimeKey(table::GridView* grid, const char* name, Qt::Key key, Qt::KeyboardModifiers m,
             int times) {
  QElapsedTimer each;
  each.start();
  for (int i = 0; i < times; ++i) {
    QTest::keyClick(grid, key, m);
    grid->viewport()->repaint();
  }
  std::printf("%s_ms %.2f\n", name, each.nsecsElapsed() / 1e6 / times);
}

// The row filter on the loaded table, and moving about the rows it shows.
void FilterBench(zellom::MainWindow& window, const std::string& text, int32_t column) {
  zellom::ZellomState& state = window.State();
  table::Table& t = state.table;
  table::GridView* grid = window.Grid();
  QElapsedTimer clock;
  clock.start();
  const table::CommandResult result =
      table::FilterRowsCommand(t, state.sort, table::Variant::Zellom,
                               table::RowFilter{.text = text, .column = column, .options = {}});
  const double filterSeconds = clock.nsecsElapsed() / 1e9;
  grid->BindTable(&t, grid->ColumnWidths());
  grid->viewport()->repaint();
  std::printf("filter_seconds %.3f   (rows shown %d of %d%s)\n", filterSeconds,
              table::ShownRowCount(t), t.RowCount, result.beep ? ", refused" : "");
  std::printf("filter_and_paint_seconds %.3f\n", clock.nsecsElapsed() / 1e9);
  clock.restart();
  for (int i = 0; i < 100; ++i) {
    grid->verticalScrollBar()->setValue(
        static_cast<int>((static_cast<int64_t>(table::ShownRowCount(t)) * i) / 100));
    grid->viewport()->repaint();
  }
  std::printf("filtered_scroll_and_paint_ms_each %.2f\n", clock.nsecsElapsed() / 1e6 / 100);
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
  TimeKey(grid, "filtered_arrow_down", Qt::Key_Down, Qt::NoModifier, 200);
  TimeKey(grid, "filtered_page_down", Qt::Key_PageDown, Qt::NoModifier, 200);
  TimeKey(grid, "filtered_page_up", Qt::Key_PageUp, Qt::NoModifier, 100);
  TimeKey(grid, "filtered_ctrl_end", Qt::Key_End, Qt::ControlModifier, 1);
  std::printf("current_row_after_ctrl_end %d\n", t.CurrentRow + 1);
  TimeKey(grid, "filtered_arrow_up", Qt::Key_Up, Qt::NoModifier, 100);
  TimeKey(grid, "filtered_ctrl_home", Qt::Key_Home, Qt::ControlModifier, 1);
  std::printf("current_row_after_keys %d   (of %d shown)\n", t.CurrentRow + 1,
              table::ShownRowCount(t));
}

std::string WideTable(int columns) {
  std::string out;
  for (int r = 0; r <= 10; ++r) {
    for (int c = 1; c <= columns; ++c) {
      if (r == 0) out += 'c';
      out += std::to_string(r == 0 ? c : r * c);
      out += c < columns ? "," : "\r\n";
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
  QString screenshot;
  std::string file;
  bool checkFit = false;
  int longCellKeys = 0;
  int mixedRows = 0;
  int wideColumns = 0;
  std::optional<std::string> filterText;
  int32_t filterColumn = 0;
  bool content = false;
  QString findText;
  int stopAfterMs = 0;
  bool findSorted = false;
  bool findRegex = false;
  bool findCount = false;
  std::optional<QString> replaceAllWith;
  bool rowColumn = false;
  bool longCommands = false;
  bool pasteAll = false;
  bool cutOnly = false;
  bool reloadAfterDeleteAll = true;
  bool journal = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--check-fit") {
      checkFit = true;
    } else if (arg == "--long-cell-keys" && i + 1 < argc) {
      longCellKeys = std::atoi(argv[++i]);
    } else if (arg == "--mixed" && i + 1 < argc) {
      mixedRows = std::atoi(argv[++i]);
    } else if (arg == "--wide" && i + 1 < argc) {
      wideColumns = std::atoi(argv[++i]);
    } else if (arg == "--content") {
      content = true;
    } else if (arg == "--find" && i + 1 < argc) {
      findText = QString::fromLocal8Bit(argv[++i]);
    } else if (arg == "--sorted") {
      findSorted = true;
    } else if (arg == "--regex") {
      findRegex = true;
    } else if (arg == "--count") {
      findCount = true;
    } else if (arg == "--replace-all" && i + 1 < argc) {
      replaceAllWith = QString::fromLocal8Bit(argv[++i]);
    } else if (arg == "--stop-after" && i + 1 < argc) {
      stopAfterMs = std::atoi(argv[++i]);
    } else if (arg == "--no-journal") {
      journal = false;
    } else if (arg == "--plain-reload") {
      reloadAfterDeleteAll = false;
    } else if (arg == "--row-column") {
      rowColumn = true;
    } else if (arg == "--long-commands") {
      longCommands = true;
    } else if (arg == "--paste-all") {
      pasteAll = true;
    } else if (arg == "--filter" && i + 1 < argc) {
      filterText = argv[++i];
    } else if (arg == "--filter-column" && i + 1 < argc) {
      filterColumn = std::atoi(argv[++i]);
    } else if (arg == "--cut-delete") {
      cutOnly = true;
    } else if (arg == "--screenshot" && i + 1 < argc) {
      screenshot = QString::fromLocal8Bit(argv[++i]);
    } else {
      file = arg;
    }
  }

  QTemporaryDir folder;
  table::ProgramPaths paths;
  paths.programFolder = folder.path().toStdString() + "/";
  paths.settingsFile = paths.programFolder + "zellom.ini";
  paths.dataFolder = table::ExecutableFolder();
  if (mixedRows > 0 || wideColumns > 0) {
    file = paths.programFolder + (mixedRows > 0 ? "mixed.csv" : "wide.csv");
    std::ofstream(file, std::ios::binary)
        << (mixedRows > 0 ? MixedTable(mixedRows) : WideTable(wideColumns));
  }
  table::ProgramSettings s = table::DefaultSettings(table::Variant::Zellom);
  s.FileName = file;
  s.Width = 1000;
  s.Height = 600;
  (void)table::Settings(table::SettingsMode::Save, table::Variant::Zellom, paths.settingsFile, s);

  table::ScriptedUiServices ui;
  QElapsedTimer clock;
  clock.start();
  zellom::MainWindow window(ui, paths);
  const double startSeconds = clock.nsecsElapsed() / 1e9;
  bench::FirstPaint paint(window.State().table, clock);
  window.Grid()->viewport()->installEventFilter(&paint);
  window.show();
  while (!paint.painted && clock.elapsed() < 600000) QApplication::processEvents();
  // What waits for the first paint (the fitted widths, the status line) runs then.
  QApplication::processEvents();
  const double settledSeconds = clock.nsecsElapsed() / 1e9;
  window.Grid()->viewport()->removeEventFilter(&paint);

  table::Table& t = window.State().table;
  if (!journal) t.Changes = nullptr;
  std::error_code noSize;
  const uint64_t fileBytes = file.empty() ? 0 : std::filesystem::file_size(file, noSize);
  std::printf("rows %d\ncols %d\njournal %s\n", t.RowCount, t.ColCount, journal ? "on" : "off");
  std::printf("startup_seconds %.3f   (the window built: load and bind)\n", startSeconds);
  std::printf("startup_to_first_rows_seconds %.3f\n", paint.seconds);
  std::printf("startup_settled_seconds %.3f   (with the fitted widths)\n", settledSeconds);
  std::printf(
      "memory_after_load_mb %.0f   (budget %.0f MB: file + 8 B a cell + 4 B a row + 64 MB)\n",
      StatusMegabytes("VmRSS"), bench::LoadBudgetMegabytes(fileBytes, t));
  if (longCommands) {
    LongCommandsBench(window, ui, pasteAll, cutOnly);
    return 0;
  }
  if (filterText) {
    FilterBench(window, *filterText, filterColumn);
    return 0;
  }
  if (rowColumn) {
    RowColumnBench(window);
    window.State().table.Dirty = 0;
    return 0;
  }

  // Binding alone: release and bind the loaded table again.
  table::GridView* grid = window.Grid();
  clock.restart();
  table::ResetRowOrder(t);
  grid->BindTable(&t, grid->ColumnWidths());
  std::printf("bind_seconds %.4f   (row order and grid, without typing and fitting)\n",
              clock.nsecsElapsed() / 1e9);

  clock.restart();
  (void)table::ClassifyColumns(t, table::Variant::Zellom);
  std::printf("classify_seconds %.3f\n", clock.nsecsElapsed() / 1e9);

  clock.restart();
  grid->FitColumnWidths();
  std::printf("fit_column_widths_seconds %.3f\n", clock.nsecsElapsed() / 1e9);

  if (checkFit) {
    // Every cell measured, as a full scan would.
    const QFontMetrics metrics(grid->font());
    int differing = 0;
    for (int32_t c = 1; c <= t.ColCount; ++c) {
      int w = metrics.horizontalAdvance(QString::fromStdString(
                  table::ToUtf8(t.HeaderTitles[static_cast<size_t>(c)], t.CodePage))) +
              40;
      for (int32_t r = 1; r <= t.RowCount; ++r) {
        const std::string_view text = t.D.Cell(c, r);
        if (!text.empty())
          w = std::max(w, metrics.horizontalAdvance(
                              QString::fromStdString(table::ToUtf8(text, t.CodePage))) +
                              15);
      }
      std::printf("column %d fitted %d full %d\n", c, grid->ColumnWidth(c - 1), w);
      differing += grid->ColumnWidth(c - 1) != w;
    }
    std::printf("fit_columns_differing_from_full_scan %d\n", differing);
  }

  {
    // The stored widths of every column, read back as a start-up or a reload reads them.
    const std::string text = table::ColumnWidthsText(grid->ColumnWidths());
    clock.restart();
    const std::vector<int> widths = table::ZellomColumnWidths(text, t.ColCount);
    std::printf("read_col_widths_seconds %.4f   (%zu widths)\n", clock.nsecsElapsed() / 1e9,
                widths.size());
    // Load, bind and fit again, with the window's thread watched: the longest it handled no
    // events is how long a user finds the window frozen. Then once more with an undo step of
    // every cell, which the reload leaves in place.
    for (const bool withUndo : {false, true}) {
      if (withUndo && !reloadAfterDeleteAll) break;
      if (withUndo) {
        zellom::SelectAll(window.State().selection, t);
        window.Dispatch(zellom::kCmdDelete);
        t.Dirty = 0;
      }
      const char* name = withUndo ? "reload_after_delete_all" : "reload";
      ResetPeakMemory();
      const double before = StatusMegabytes("VmRSS");
      bench::FrozenWatch frozen;
      frozen.Start();
      clock.restart();
      window.Dispatch(zellom::kCmdReload);
      QApplication::processEvents();
      const double reloadSeconds = clock.nsecsElapsed() / 1e9;
      std::printf("%s_seconds %.3f   frozen at most %.0f ms\n", name, reloadSeconds, frozen.Stop());
      std::printf("%s_memory_mb before %.0f after %.0f peak %.0f   (budget %.0f MB)\n", name,
                  before, StatusMegabytes("VmRSS"), StatusMegabytes("VmHWM"),
                  bench::LoadBudgetMegabytes(fileBytes, t));
    }
  }

  // Jump to the last row and paint.
  clock.restart();
  t.CurrentRow = t.RowCount - 1;
  grid->EnsureCellVisible(t.CurrentRow, 0);
  grid->viewport()->repaint();
  std::printf("jump_to_last_row_and_paint_ms %.2f\n", clock.nsecsElapsed() / 1e6);

  clock.restart();
  for (int i = 0; i < 100; ++i) {
    grid->verticalScrollBar()->setValue(
        static_cast<int>((static_cast<int64_t>(t.RowCount) * i) / 100));
    grid->viewport()->repaint();
  }
  std::printf("scroll_and_paint_ms_each %.2f\n", clock.nsecsElapsed() / 1e6 / 100);

  // Keys and edits, as a user presses them: each figure is one event handled and painted.
  const auto timeKey = [&](const char* name, QWidget* target, Qt::Key key, Qt::KeyboardModifiers m,
                           int times) {
    QElapsedTimer each;
    each.start();
    for (int i = 0; i < times; ++i) {
      QTest::keyClick(target, key, m);
      grid->viewport()->repaint();
    }
    std::printf("%s_ms %.2f\n", name, each.nsecsElapsed() / 1e6 / times);
  };
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
  timeKey("arrow_down", grid, Qt::Key_Down, Qt::NoModifier, 200);
  timeKey("arrow_right", grid, Qt::Key_Right, Qt::NoModifier, 8);
  timeKey("page_down", grid, Qt::Key_PageDown, Qt::NoModifier, 200);
  timeKey("ctrl_end", grid, Qt::Key_End, Qt::ControlModifier, 1);
  timeKey("ctrl_home", grid, Qt::Key_Home, Qt::ControlModifier, 1);
  timeKey("ctrl_a", grid, Qt::Key_A, Qt::ControlModifier, 1);
  timeKey("shift_down_stretch", grid, Qt::Key_Down, Qt::ShiftModifier, 100);
  {
    QElapsedTimer each;
    each.start();
    const QPoint from = grid->CellRect(grid->TopRow(), 0).center();
    QTest::mousePress(grid->viewport(), Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= 20; ++i) {
      const QPoint to = grid->CellRect(grid->TopRow() + i, 2).center();
      QMouseEvent move(QEvent::MouseMove, to, grid->viewport()->mapToGlobal(to), Qt::NoButton,
                       Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(grid->viewport(), &move);
      grid->viewport()->repaint();
    }
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                        grid->CellRect(grid->TopRow() + 20, 2).center());
    std::printf("drag_step_ms %.2f\n", each.nsecsElapsed() / 1e6 / 20);
  }
  QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(grid, Qt::Key_F2);
  auto* editor = window.InPlaceEditor();
  editor->end(false);
  timeKey("editor_keystroke", editor, Qt::Key_X, Qt::NoModifier, 100);
  std::printf("edited_cell_bytes %zu fixed_editor_chars %lld\n",
              table::DisplayCell(t, t.CurrentRow, t.CurrentCol).size(),
              static_cast<long long>(window.FixedEditor()->text().size()));
  QTest::keyClick(editor, Qt::Key_Escape);

  if (longCellKeys > 0) {
    // Typing at the end of a long cell in either editor, each key handled and painted as the
    // event loop paints it; and the cursor moving in it. Every keystroke stores the whole cell;
    // the store should grow with the text only.
    const int32_t col = t.CurrentCol + 1;
    const int32_t row = t.DX[static_cast<size_t>(t.CurrentRow) + 1];
    for (const size_t bytes : {size_t{100'000}, size_t{1'000'000}}) {
      for (const bool fixed : {false, true}) {
        if (!t.D.SetCell(col, row, std::string(bytes, 'x'))) return 1;
        // The column fitted to the long text (Ctrl+W), as a load leaves it.
        QTest::keyClick(grid, Qt::Key_W, Qt::ControlModifier);
        QTest::keyClick(grid, Qt::Key_Left);
        QTest::keyClick(grid, Qt::Key_Right);
        auto* typedInto = fixed ? window.FixedEditor() : editor;
        if (fixed) {
          typedInto->setFocus();
        } else {
          QTest::keyClick(grid, Qt::Key_F2);
        }
        typedInto->end(false);
        QApplication::processEvents();
        const size_t before = t.D.ArenaSize();
        const auto timeKeys = [&](const char* what, Qt::Key key) {
          QElapsedTimer each;
          each.start();
          for (int i = 0; i < longCellKeys; ++i) {
            QTest::keyClick(typedInto, key);
            QApplication::processEvents();
          }
          std::printf("long_cell_%s_ms %.2f   (%s editor, cell of %zu bytes)\n", what,
                      each.nsecsElapsed() / 1e6 / longCellKeys, fixed ? "fixed" : "in-place",
                      bytes);
        };
        timeKeys("keystroke", Qt::Key_Y);
        const size_t grown = t.D.ArenaSize() - before;
        timeKeys("arrow_left", Qt::Key_Left);
        std::printf("long_cell_store_growth_bytes %zu   (%d keys, cell now %zu bytes)\n", grown,
                    longCellKeys, table::DisplayCell(t, t.CurrentRow, t.CurrentCol).size());
        QTest::keyClick(typedInto, Qt::Key_Escape);
        grid->setFocus();
      }
    }
  }

  if (content) {
    // The cell content commands over the whole table, as the cell menu runs them.
    const struct {
      const char* name;
      int command;
    } commands[] = {{"sum_selected_cells", zellom::kCmdSumCells},
                    {"fill_column_right", zellom::kCmdFillColumnRight},
                    {"fill_row_down", zellom::kCmdFillRowDown},
                    {"fill_corner_all", zellom::kCmdFillCornerAll},
                    {"insert_date", zellom::kCmdInsertDate},
                    {"format_as_number", zellom::kCmdFormatNumber},
                    {"format_as_currency", zellom::kCmdFormatCurrency}};
    for (const auto& c : commands) {
      if (c.command == zellom::kCmdFormatNumber || c.command == zellom::kCmdFormatCurrency) {
        // The file's own texts again, not the fills' or the last format's.
        t.Dirty = 0;
        window.Dispatch(zellom::kCmdReload);
      }
      QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
      const size_t arena = t.D.ArenaSize();
      QElapsedTimer each;
      each.start();
      window.Dispatch(c.command);
      grid->viewport()->repaint();
      std::printf("ctrl_a_%s_seconds %.3f   (edit store +%zu bytes)\n", c.name,
                  each.nsecsElapsed() / 1e9, t.D.ArenaSize() - arena);
    }
  }

  if (!findText.isEmpty()) {
    // The search runs in the dialog from the first cell, as a user's would. A timer samples the
    // window meanwhile: how often it got its events, and the progress the status line showed.
    if (findSorted && t.ColCount > 1) {
      QElapsedTimer sorting;
      sorting.start();
      emit window.Grid()->ColumnClicked(1, Qt::NoModifier);
      std::printf("find_sort_seconds %.3f   (a click on the second column's title)\n",
                  sorting.nsecsElapsed() / 1e9);
    }
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    int ticks = 0;
    qint64 longestGap = 0;
    QString progress;
    QElapsedTimer gap;
    QTimer sampler;
    sampler.setInterval(20);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
      ++ticks;
      longestGap = std::max(longestGap, gap.restart());
      if (window.StatusText(3).contains(QStringLiteral("Searching")))
        progress = window.StatusText(3);
    });
    QTimer::singleShot(0, &window, [&] {
      table::FindDialog* dialog = window.FindDialogWidget();
      if (dialog == nullptr) return;
      dialog->FindBox()->setText(findText);
      dialog->RegexBox()->setChecked(findRegex);
      if (stopAfterMs > 0) {
        QTimer::singleShot(stopAfterMs, dialog, [dialog] {
          QCoreApplication::postEvent(
              dialog->FindBox(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        });
      }
      const size_t messages = ui.Messages().size();
      gap.start();
      sampler.start();
      QElapsedTimer search;
      search.start();
      QTest::mouseClick(dialog->NextButton(), Qt::LeftButton);
      const double seconds = search.nsecsElapsed() / 1e9;
      sampler.stop();
      std::printf("find_seconds %.3f   (in the dialog, from the first cell)\n", seconds);
      std::printf("find_result %s, current cell %d : %d\n",
                  ui.Messages().size() > messages                            ? "not found"
                  : window.StatusText(3).contains(QStringLiteral("stopped")) ? "stopped"
                                                                             : "found",
                  t.CurrentRow + 1, t.CurrentCol + 1);
      std::printf("find_event_ticks %d longest_gap_ms %lld\n", ticks,
                  static_cast<long long>(longestGap));
      std::printf("find_progress_shown \"%s\"\n", progress.toUtf8().constData());
      if (findCount) {
        QElapsedTimer counting;
        counting.start();
        QTest::mouseClick(dialog->CountButton(), Qt::LeftButton);
        std::printf("count_seconds %.3f   \"%s\"\n", counting.nsecsElapsed() / 1e9,
                    dialog->CountLabel()->text().toUtf8().constData());
      }
      if (replaceAllWith) {
        dialog->ReplaceBox()->setText(*replaceAllWith);
        ticks = 0;
        longestGap = 0;
        gap.start();
        sampler.start();
        QElapsedTimer replacing;
        replacing.start();
        QTest::mouseClick(dialog->ReplaceAllButton(), Qt::LeftButton);
        sampler.stop();
        std::printf("replace_all_seconds %.3f   \"%s\", event ticks %d, longest gap %lld ms\n",
                    replacing.nsecsElapsed() / 1e9,
                    dialog->CountLabel()->text().toUtf8().constData(), ticks,
                    static_cast<long long>(longestGap));
      }
      dialog->reject();
    });
    window.Dispatch(zellom::kCmdSearch);
  }

  if (!screenshot.isEmpty()) {
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid->CellRect(1, 1).center());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      grid->CellRect(4, 3).center());
    QApplication::processEvents();
    window.grab().save(screenshot);
    std::printf("screenshot %s\n", screenshot.toLocal8Bit().constData());
  }
  window.State().table.Dirty = 0;
  return 0;
}
