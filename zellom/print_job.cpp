/*
 * Paints the selected cells as plain text on a printer. The dialog configures the printer first,
 * then the layout is computed with the job's own font metrics, and its runs are painted in page
 * order. Measuring and drawing share one font and one text conversion, so column widths fit what
 * is drawn.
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
  // A 12 pixel font counts as 9 points, which gives 9 * 600 / 72 = 75 page units.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * kPrintUnitsPerInch / 72))));
  return font;
}

QString PrintedText(std::string_view cell, table::AnsiCodePage page) {
  QString text = QString::fromStdString(table::ToUtf8(cell, page));
  // The pair goes first; otherwise a CR LF would become two blanks.
  text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  text.replace(QLatin1Char('\r'), QLatin1Char(' '));
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return text;
}

bool PrintCells(QPrinter& printer, const ZellomState& state) {
  const table::Table& t = state.table;
  // Must precede begin(), since a running job keeps its resolution.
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
  // Device pixels back to page units: at 1200 dpi the scale is 2, so 13200 pixels become 6600.
  page.height = static_cast<int32_t>(
      printer.pageLayout().paintRectPixels(printer.resolution()).height() / scale);
  page.lineHeight = static_cast<int32_t>(std::ceil(metrics.height()));
  const PrintLayout layout =
      LayOutSelectedCells(t, state.selection, page, [&](std::string_view cell) {
        return static_cast<int64_t>(
            std::ceil(metrics.horizontalAdvance(PrintedText(cell, t.CodePage))));
      });

  int32_t pageIndex = 0;
  for (const PrintRun& run : layout.runs) {
    // begin() already opened page 0, so only later pages need newPage().
    for (; pageIndex < run.page; ++pageIndex) {
      if (!printer.newPage()) return false;
    }
    for (int32_t i = 0; i < run.rowCount; ++i) {
      // drawText() takes the baseline, not the line's top.
      const double baseline =
          static_cast<double>(layout.LineY(run.firstLine + i)) + metrics.ascent();
      for (int32_t c = run.block.FromCol; c <= run.block.ToCol; ++c) {
        const std::string_view cell = table::DisplayCell(t, run.firstRow + i, c);
        if (cell.empty()) continue;
        // Slots restart with each block: in a block from column 3, column 5 uses slot 3.
        const size_t p = static_cast<size_t>(c - run.block.FromCol) + 1;
        painter.drawText(QPointF(static_cast<double>(layout.ColumnX[p]), baseline),
                         PrintedText(cell, t.CodePage));
      }
    }
  }
  return painter.end();
}

bool PrintSelectedCells(table::UiServices& ui, QWidget* owner, const ZellomState& state) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(QString::fromLatin1(kPrintJobName));
  if (!ui.PrintDialog(owner, printer)) return false;
  return PrintCells(printer, state);
}

}  // namespace zellom
