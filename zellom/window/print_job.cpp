#include "zellom/window/print_job.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <cmath>
#include <optional>

#include "grid/widgets/sliced_work.h"
#include "zellom/rules/print_layout.h"
#include "zellom/window/print_file.h"
#include "zellom/window/print_glyphs.h"

namespace zellom {

QFont PrintFont() {
  QFont font = QGuiApplication::font();
  // A font given in pixels is taken as pixels of a 96 dpi screen.
  const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / 96;
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * kPrintUnitsPerInch / 72))));
  return font;
}

QString PrintedText(std::string_view cell, table::AnsiCodePage page) {
  QString text = QString::fromStdString(table::ToUtf8(cell, page));
  text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  text.replace(QLatin1Char('\r'), QLatin1Char(' '));
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return text;
}

namespace {

// One job: the pages down the selection are printed one at a time, each with its bands of
// columns, and measured only as they are printed.
class PrintRunner {
 public:
  PrintRunner(QPrinter& printer, const ZellomState& state)
      : printer_(printer), t_(state.table), font_(PrintFont()) {
    printer.setResolution(kPrintUnitsPerInch);
    if (!painter_.begin(&printer)) return;
    started_ = true;
    // The device may have kept a resolution of its own: the layout stays in page units.
    const double scale = static_cast<double>(printer.resolution()) / kPrintUnitsPerInch;
    painter_.scale(scale, scale);
    painter_.setFont(font_);
    metrics_.emplace(font_, &printer);
    glyphs_.emplace(font_, &printer);
    const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
    page_.height = static_cast<int32_t>(area.height() / scale);
    page_.width = static_cast<int64_t>(area.width() / scale);
    page_.lineHeight = static_cast<int32_t>(std::ceil(metrics_->height()));
    layout_ = LayOutSelectedCells(t_, state.selection, page_);
  }

  bool Started() const { return started_; }
  bool Failed() const { return failed_; }
  bool Done() const { return failed_ || down_ >= layout_.pageCount; }
  double Fraction() const {
    return layout_.pageCount == 0 ? 1 : static_cast<double>(down_) / layout_.pageCount;
  }

  // Prints the next page down with all its bands.
  void PrintNextPage() {
    const auto measure = [this](std::string_view cell) {
      const double placed = glyphs_->Width(cell);
      return static_cast<int64_t>(std::ceil(
          placed >= 0 ? placed : metrics_->horizontalAdvance(PrintedText(cell, t_.CodePage))));
    };
    const PrintColumns columns = ColumnsAcross(t_, layout_, down_, page_.width, measure);
    for (const PrintBand& band : columns.bands) {
      if (printed_ > 0 && !printer_.newPage()) {
        failed_ = true;
        return;
      }
      ++printed_;
      PrintBandOfPage(columns, band);
    }
    ++down_;
  }

  bool End() { return painter_.end() && !failed_; }
  void Stop() { printer_.abort(); }

 private:
  void PrintBandOfPage(const PrintColumns& columns, const PrintBand& band) {
    const double ascent = metrics_->ascent();
    const PrintRun* titled = nullptr;
    for (const PrintRun& run : RunsOnPage(layout_, down_)) {
      if (titled == nullptr) titled = &run;
      ForColumnsOfBand(run, band, columns, [&](int32_t c, double x) {
        // The column's cells of plain ASCII go out as one run of glyphs, the others one by one.
        glyphIndexes_.clear();
        glyphPositions_.clear();
        for (int32_t i = 0; i < run.rowCount; ++i) {
          const std::string_view cell = table::DisplayCell(t_, run.firstRow + i, c);
          if (cell.empty()) continue;
          const QPointF at(x, static_cast<double>(layout_.LineY(run.firstLine + i)) + ascent);
          if (!glyphs_->Place(cell, at, glyphIndexes_, glyphPositions_))
            painter_.drawText(at, PrintedText(cell, t_.CodePage));
        }
        if (!glyphIndexes_.isEmpty())
          painter_.drawGlyphRun(QPointF(0, 0), glyphs_->Run(glyphIndexes_, glyphPositions_));
      });
    }
    // The titles of the page's first block over the band's columns, in the top margin; the
    // page's number in the bottom one.
    const double titleBaseline =
        std::max(0.0, static_cast<double>(kPrintTopMargin - page_.lineHeight)) + ascent;
    if (titled != nullptr) {
      ForColumnsOfBand(*titled, band, columns, [&](int32_t c, double x) {
        const std::string& title = t_.HeaderTitles[static_cast<size_t>(c) + 1];
        if (!title.empty())
          painter_.drawText(QPointF(x, titleBaseline), PrintedText(title, t_.CodePage));
      });
    }
    const double numberBaseline =
        static_cast<double>(page_.height - kPrintBottomMargin + page_.lineHeight) + ascent;
    painter_.drawText(QPointF(kPrintLeftMargin, numberBaseline),
                      QStringLiteral("Page %1").arg(printed_));
  }

  // Calls `f` with each display column of `run` that falls in `band`, and its x.
  template <typename F>
  static void ForColumnsOfBand(const PrintRun& run, const PrintBand& band,
                               const PrintColumns& columns, F&& f) {
    const int32_t last = std::min(run.block.ToCol, run.block.FromCol + band.lastSlot - 1);
    for (int32_t c = run.block.FromCol + band.firstSlot - 1; c <= last; ++c) {
      f(c, static_cast<double>(columns.x[static_cast<size_t>(c - run.block.FromCol) + 1]));
    }
  }

  QPrinter& printer_;
  const table::Table& t_;
  QFont font_;
  QPainter painter_;
  std::optional<QFontMetricsF> metrics_;
  std::optional<AsciiGlyphs> glyphs_;
  QList<quint32> glyphIndexes_;  // of the column being printed
  QList<QPointF> glyphPositions_;
  PrintPage page_;
  PrintLayout layout_;
  bool started_ = false;
  bool failed_ = false;
  int32_t down_ = 0;     // the next page down
  int32_t printed_ = 0;  // pages printed so far
};

}  // namespace

PrintOutcome PrintCells(QPrinter& printer, const ZellomState& state,
                        const PrintProgress& progress) {
  // Declared first, so that the job has closed its file before the file goes.
  PrintFileBeside file(printer);
  if (!file.Ready()) return PrintOutcome::Failed;
  PrintRunner job(printer, state);
  if (!job.Started()) return PrintOutcome::Failed;
  if (!progress) {
    while (!job.Done()) job.PrintNextPage();
  } else if (table::RunSliced(
                 [&job] {
                   job.PrintNextPage();
                   return table::WorkSlice{job.Done(), job.Fraction()};
                 },
                 progress) == table::WorkOutcome::Stopped) {
    job.Stop();
    return file.ToFile() ? PrintOutcome::Stopped : PrintOutcome::StoppedPartlySent;
  }
  if (!job.End()) return PrintOutcome::Failed;
  bool kept = false;
  if (!progress) {
    kept = file.Keep();
  } else {
    // A long job's file is copied and flushed to disk on another thread while the window paints.
    table::RunInBackground([&] { kept = file.Keep(); }, [] {}, [] { return 1.0; }, progress);
  }
  return kept ? PrintOutcome::Printed : PrintOutcome::Failed;
}

PrintOutcome PrintSelectedCells(table::UiServices& ui, QWidget* owner, const ZellomState& state,
                                const PrintProgress& progress) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(QString::fromLatin1(kPrintJobName));
  if (!ui.PrintDialog(owner, printer)) return PrintOutcome::Cancelled;
  return PrintCells(printer, state, progress);
}

}  // namespace zellom
