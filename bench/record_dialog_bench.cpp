// The Edit Record dialog: how long it takes to open on a wide row, and to show a large picture.
//   record_dialog_bench [COLUMNS] [PICTURE_WIDTH PICTURE_HEIGHT]
// Defaults: 500 columns; a 4000 x 3000 JPEG generated here. Each figure is the best of five
// runs, from building the dialog to its first paint.
//   record_dialog_bench --long [BYTES ...]
// How long it takes to open on one long value, with spaces (words of 7 letters) and without,
// in both variants, one run each; and the time a key typed at the value's end takes. Default sizes:
// 100 KB, 1 MB and 10 MB. Run it headless with QT_QPA_PLATFORM=offscreen.

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/settings.h"
#include "core/table.h"
#include "grid/widgets/picture_area.h"
#include "grid/widgets/record_dialog.h"
#include "platform/scripted_ui_services.h"

namespace {

// Measures the record dialog in two settings: a row of many text cells under both variants, and a
// row whose first cell names a picture, shown fitted and at true size. Both go through a one-row
// table and the same timing loop, which builds a new dialog for each run and keeps the smallest
// time. The picture is written to a temporary folder that has to exist until the last dialog has
// loaded it. Failures end the program instead of producing a figure.
table::Table OneRowTable(const std::vector<std::string>& cells) {
  table::Table t;
  t.ColCount = static_cast<int32_t>(cells.size());
  t.RowCount = 1;
  if (!t.D.Reset(t.ColCount, 1)) std::exit(1);
  // A placeholder for index 0, so that column c finds its title at index c.
  t.HeaderTitles.assign(1, "");
  for (int32_t c = 1; c <= t.ColCount; ++c) {
    t.HeaderTitles.push_back("column " + std::to_string(c));
    // Store columns start at 1 and the vector at 0: column 1 takes cells[0].
    if (!t.D.SetCell(c, 1, cells[static_cast<size_t>(c - 1)])) std::exit(1);
  }
  table::ResetRowOrder(t);
  return t;
}

table::RecordDialogOptions OptionsFor(table::Variant variant, const std::string& programFolder) {
  table::RecordDialogOptions options;
  options.variant = variant;
  options.gridFont = QApplication::font();
  options.gridRowHeight = 20;
  options.programFolder = programFolder;
  return options;
}

// Milliseconds from building the dialog on the table's row to its first paint, best of `runs`.
double OpenMs(table::Table& t, table::Variant variant, table::ProgramSettings& settings,
              const std::string& programFolder, bool expectPicture, int runs = 5) {
  table::ScriptedUiServices ui;
  const table::RecordDialogOptions options = OptionsFor(variant, programFolder);
  double best = 1e300;
  for (int run = 0; run < runs; ++run) {
    QElapsedTimer timer;
    timer.start();
    auto values = table::OpenRecordValues(t, 0);
    table::RecordDialog dialog(nullptr, t, settings, ui, options, std::move(*values));
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog)) std::exit(1);
    dialog.repaint();
    if (expectPicture) dialog.Picture()->repaint();
    best = std::min(best, static_cast<double>(timer.nsecsElapsed()) / 1e6);
    if (expectPicture && dialog.Picture()->PictureRect().isEmpty()) {
      std::fprintf(stderr, "the picture was not shown\n");
      std::exit(1);
    }
    dialog.done(0);
  }
  return best;
}

// `bytes` of letters, with a space after every seventh when `spaces`.
std::string LongValue(size_t bytes, bool spaces) {
  std::string value(bytes, 'x');
  if (spaces) {
    for (size_t i = 7; i < bytes; i += 8) value[i] = ' ';
  }
  return value;
}

// Milliseconds a key typed at the end of the first field's value, handled and painted.
double TypingMs(table::Table& t, table::Variant variant, table::ProgramSettings& settings,
                const std::string& programFolder, int keys) {
  table::ScriptedUiServices ui;
  const table::RecordDialogOptions options = OptionsFor(variant, programFolder);
  auto values = table::OpenRecordValues(t, 0);
  table::RecordDialog dialog(nullptr, t, settings, ui, options, std::move(*values));
  dialog.show();
  if (!QTest::qWaitForWindowExposed(&dialog)) std::exit(1);
  QTreeWidget* list = dialog.FieldList();
  const QRect first = list->visualItemRect(list->topLevelItem(0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(10, first.center().y()));
  QApplication::processEvents();
  dialog.ValueBox()->setFocus();
  dialog.ValueBox()->moveCursor(QTextCursor::End);
  QApplication::processEvents();
  QElapsedTimer timer;
  timer.start();
  for (int i = 0; i < keys; ++i) {
    QTest::keyClick(dialog.ValueBox(), Qt::Key_Y);
    QApplication::processEvents();
  }
  const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6 / keys;
  dialog.done(0);
  return ms;
}

int LongValues(const std::vector<size_t>& sizes) {
  for (const size_t bytes : sizes) {
    for (const bool spaces : {true, false}) {
      table::Table t = OneRowTable({LongValue(bytes, spaces), "short"});
      for (const table::Variant variant : {table::Variant::Zellom, table::Variant::Plankwright}) {
        table::ProgramSettings settings = table::DefaultSettings(variant);
        std::printf("open_%zu_bytes_%s_%s_ms %.2f\n", bytes, spaces ? "words" : "no_spaces",
                    variant == table::Variant::Zellom ? "zellom" : "plankwright",
                    OpenMs(t, variant, settings, "/", false, 1));
        std::printf("typing_%zu_bytes_%s_%s_ms_a_key %.2f\n", bytes, spaces ? "words" : "no_spaces",
                    variant == table::Variant::Zellom ? "zellom" : "plankwright",
                    TypingMs(t, variant, settings, "/", 50));
        std::fflush(stdout);
      }
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc > 1 && std::string(argv[1]) == "--long") {
    std::vector<size_t> sizes;
    for (int i = 2; i < argc; ++i) sizes.push_back(std::strtoull(argv[i], nullptr, 10));
    if (sizes.empty()) sizes = {100'000, 1'000'000, 10'000'000};
    return LongValues(sizes);
  }
  const int columns = argc > 1 ? std::atoi(argv[1]) : 500;
  const int pictureWidth = argc > 3 ? std::atoi(argv[2]) : 4000;
  const int pictureHeight = argc > 3 ? std::atoi(argv[3]) : 3000;

  std::vector<std::string> cells;
  for (int c = 1; c <= columns; ++c) {
    cells.push_back(c % 7 == 0 ? "line one\nline two of cell " + std::to_string(c)
                               : "value of cell " + std::to_string(c));
  }
  table::Table wide = OneRowTable(cells);
  for (const table::Variant variant : {table::Variant::Zellom, table::Variant::Plankwright}) {
    table::ProgramSettings settings = table::DefaultSettings(variant);
    std::printf("open_%d_columns_%s_ms %.2f\n", columns,
                variant == table::Variant::Zellom ? "zellom" : "plankwright",
                OpenMs(wide, variant, settings, "/", false));
  }

  QTemporaryDir folder;
  QImage picture(pictureWidth, pictureHeight, QImage::Format_RGB32);
  {
    QPainter p(&picture);
    QLinearGradient gradient(0, 0, pictureWidth, pictureHeight);
    gradient.setColorAt(0, Qt::darkBlue);
    gradient.setColorAt(1, Qt::yellow);
    p.fillRect(picture.rect(), gradient);
  }
  const QString path = folder.filePath(QStringLiteral("picture.jpg"));
  if (!picture.save(path, "JPG", 90)) return 1;
  table::Table pictureRow = OneRowTable({"./picture.jpg", "text"});
  const std::string programFolder = folder.path().toStdString() + "/";
  for (const int trueSize : {0, 1}) {
    table::ProgramSettings settings = table::DefaultSettings(table::Variant::Plankwright);
    settings.TrueImageSize = trueSize;
    std::printf("show_%dx%d_jpeg_%s_ms %.2f\n", pictureWidth, pictureHeight,
                trueSize != 0 ? "true_size" : "fitted",
                OpenMs(pictureRow, table::Variant::Plankwright, settings, programFolder, true));
  }
  return 0;
}
