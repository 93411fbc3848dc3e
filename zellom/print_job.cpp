/*
 * Paints the selected cells sheet by sheet. PrintSelectedCells gets a set-up printer from the
 * dialog and hands it to PrintCells, which lays out and draws in page units while the painter's
 * scale turns them into device pixels. Measuring and drawing share one font and both pass cell
 * text through PrintedText, so column widths fit what is drawn.
 */
#include "print_job.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <cmath>

#include "print_layout.h"

namespace zellom {

QFont PrintFont() {
  QFont font = QGuiApplication::font();
  // A font given in pixels is taken as pixels of a 96 dpi screen.
  const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / 96;
  // At 600 units per inch, 10 points give 10 * 600 / 72 = 83.3, so 83 units. The lower bound of 1
  // is there because Qt rejects a pixel size of 0.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * kPrintUnitsPerInch / 72))));
  return font;
}

QString PrintedText(std::string_view cell, table::AnsiCodePage page) {
  QString text = QString::fromStdString(table::ToUtf8(cell, page));
  // The pair goes first; otherwise CR LF would turn into two blanks instead of one.
  text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  text.replace(QLatin1Char('\r'), QLatin1Char(' '));
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return text;
}

bool PrintCells(QPrinter& printer, const ZellomState& state) {
  const table::Table& t = state.table;
  // Has to come before begin(), after which Qt no longer takes a new resolution.
  printer.setResolution(kPrintUnitsPerInch);
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  // The device may have kept a resolution of its own: the layout stays in page units.
  const double scale = static_cast<double>(printer.resolution()) / kPrintUnitsPerInch;
  painter.scale(scale, scale);
  const QFont font = PrintFont();
  painter.setFont(font);
  const QFontMetricsF metrics(font, &printer);

  PrintPage page;
  // The area comes in device pixels, so dividing by the scale brings it back to page units.
  const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
  page.height = static_cast<int32_t>(area.height() / scale);
  page.width = static_cast<int64_t>(area.width() / scale);
  page.lineHeight = static_cast<int32_t>(std::ceil(metrics.height()));
  const PrintLayout layout = LayOutSelectedCells(t, state.selection, page);
  const auto measure = [&](std::string_view cell) {
    return static_cast<int64_t>(
        std::ceil(metrics.horizontalAdvance(PrintedText(cell, t.CodePage))));
  };
  // The titles stand in the top margin, the page number in the bottom one.
  const double titleBaseline =
      std::max(0.0, static_cast<double>(kPrintTopMargin - page.lineHeight)) + metrics.ascent();
  const double numberBaseline =
      static_cast<double>(page.height - kPrintBottomMargin + page.lineHeight) + metrics.ascent();

  // Counts sheets across bands and pages down: 3 pages down with 2 bands each are numbered 1 to 6,
  // both bands of a page before the next page.
  int32_t printed = 0;
  for (int32_t down = 0; down < layout.pageCount; ++down) {
    // Measured page by page, as it is printed: the first page goes out without a pass over
    // every cell.
    const PrintColumns columns = ColumnsAcross(t, layout, down, page.width, measure);
    for (const PrintBand& band : columns.bands) {
      // begin() already opened the first sheet, so only later ones ask for a new page.
      if (printed > 0 && !printer.newPage()) return false;
      ++printed;
      const PrintRun* titled = nullptr;
      for (const PrintRun& run : RunsOnPage(layout, down)) {
        if (titled == nullptr) titled = &run;
        // Slots count from 1 at the block's first column: with FromCol 3, slots 2 to 4 are columns
        // 4 to 6, cut off at ToCol when this block is narrower.
        const int32_t last = std::min(run.block.ToCol, run.block.FromCol + band.lastSlot - 1);
        for (int32_t c = run.block.FromCol + band.firstSlot - 1; c <= last; ++c) {
          const double x =
              static_cast<double>(columns.x[static_cast<size_t>(c - run.block.FromCol) + 1]);
          for (int32_t i = 0; i < run.rowCount; ++i) {
            const std::string_view cell = table::DisplayCell(t, run.firstRow + i, c);
            if (cell.empty()) continue;
            const double baseline =
                static_cast<double>(layout.LineY(run.firstLine + i)) + metrics.ascent();
            painter.drawText(QPointF(x, baseline), PrintedText(cell, t.CodePage));
          }
        }
      }
      // The titles of the page's first block, over the columns of this band.
      if (titled != nullptr) {
        const int32_t last =
            std::min(titled->block.ToCol, titled->block.FromCol + band.lastSlot - 1);
        for (int32_t c = titled->block.FromCol + band.firstSlot - 1; c <= last; ++c) {
          // Titles are stored one place up: column c has its title at c + 1.
          const std::string& title = t.HeaderTitles[static_cast<size_t>(c) + 1];
          if (title.empty()) continue;
          painter.drawText(
              QPointF(static_cast<double>(
                          columns.x[static_cast<size_t>(c - titled->block.FromCol) + 1]),
                      titleBaseline),
              PrintedText(title, t.CodePage));
        }
      }
      painter.drawText(QPointF(kPrintLeftMargin, numberBaseline),
                       QStringLiteral("Page %1").arg(printed));
    }
  }
  return painter.end();
}

bool PrintSelectedCells(table::UiServices& ui, QWidget* owner, const ZellomState& state) {
  QPrinter printer(QPrinter::HighResolution);
  // Named before PrintCells starts the job.
  printer.setDocName(QString::fromLatin1(kPrintJobName));
  if (!ui.PrintDialog(owner, printer)) return false;
  return PrintCells(printer, state);
}

}  // namespace zellom
