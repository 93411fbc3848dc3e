// Printing the selected cells from the real window, to a PDF file through the scripted print
// dialog; the printed words and their places are read back with pdftotext.

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextLayout>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>

#include "zellom/commands/commands.h"
#include "zellom/commands/window_texts.h"
#include "zellom/rules/print_layout.h"
#include "zellom/window/print_glyphs.h"
#include "zellom/window/print_job.h"
#include "zellom_fixture.h"

namespace zellom {
namespace {

constexpr double kPointsPerUnit = 72.0 / kPrintUnitsPerInch;
// Glyph boxes in a PDF are rounded, and widths are rounded up to whole page units.
constexpr double kTolerance = 0.5;

struct PdfWord {
  int page = 0;                                // from 0
  double x = 0, y = 0, right = 0, bottom = 0;  // points from the page's top-left corner
  QString text;
};

struct PdfText {
  int pages = 0;
  double pageHeight = 0;
  std::vector<PdfWord> words;

  const PdfWord* Find(const QString& text) const {
    for (const PdfWord& w : words)
      if (w.text == text) return &w;
    return nullptr;
  }
};

QString Unescape(QString s) {
  s.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
  s.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
  s.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
  s.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
  s.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
  return s;
}

// The words of `pdf` with their boxes, in the order pdftotext reads them; nothing when it
// cannot read the file.
std::optional<PdfText> ReadPdf(const std::string& pdf) {
  QProcess tool;
  tool.start(QStringLiteral("pdftotext"),
             {QStringLiteral("-bbox"), QString::fromStdString(pdf), QStringLiteral("-")});
  if (!tool.waitForFinished(120000) || tool.exitCode() != 0) return std::nullopt;
  const QString html = QString::fromUtf8(tool.readAllStandardOutput());
  static const QRegularExpression kItem(
      QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">|"
                     "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                     "yMax=\"([0-9.]+)\">([^<]*)</word>"));
  PdfText out;
  for (auto it = kItem.globalMatch(html); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    if (m.capturedLength(1) > 0) {
      ++out.pages;
      out.pageHeight = m.captured(2).toDouble();
    } else {
      out.words.push_back({out.pages - 1, m.captured(3).toDouble(), m.captured(4).toDouble(),
                           m.captured(5).toDouble(), m.captured(6).toDouble(),
                           Unescape(m.captured(7))});
    }
  }
  return out;
}

class ZellomPrintTest : public ZellomWindowTest {
 protected:
  void SetUp() override {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
      GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    pdf_ = folder_.File("printed.pdf");
    ui_.printFile = QString::fromStdString(pdf_);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QRectF area = printer.pageLayout().paintRect(QPageLayout::Point);
    left_ = area.left() + kPrintLeftMargin * kPointsPerUnit;
    top_ = area.top() + kPrintTopMargin * kPointsPerUnit;
    areaBottom_ = area.bottom();
    line_ = std::ceil(QFontMetricsF(PrintFont()).height()) * kPointsPerUnit;
  }

  void Click(MainWindow& w, int32_t row, int32_t col, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseClick(w.Grid()->viewport(), Qt::LeftButton, modifiers,
                      w.Grid()->CellRect(row, col).center());
  }

  // The y at which line `line` (from 0) of a page starts.
  double LineY(int line) const { return top_ + line * line_; }

  // The words printed between the margins; `margins` gets the others: the column titles in the
  // top margin and the page numbers in the bottom one.
  PdfText Printed(PdfText* margins = nullptr) {
    std::optional<PdfText> text = ReadPdf(pdf_);
    EXPECT_TRUE(text.has_value());
    PdfText body = text.value_or(PdfText{});
    PdfText outside = body;
    body.words.clear();
    outside.words.clear();
    const double foot = areaBottom_ - kPrintBottomMargin * kPointsPerUnit;
    for (const PdfWord& word : text.value_or(PdfText{}).words) {
      const bool inMargin = word.y < top_ - kTolerance || word.y >= foot - kTolerance;
      (inMargin ? outside : body).words.push_back(word);
    }
    if (margins != nullptr) *margins = outside;
    return body;
  }

  std::string pdf_;
  double left_ = 0;  // points: where the first column starts
  double top_ = 0;   // points: where the first line of a page starts
  double areaBottom_ = 0;
  double line_ = 0;  // points per line
};

// Cells of plain ASCII are placed from a table of glyphs without shaping each: they must land
// where shaping the whole text puts them, kerned pairs and spaces included; a text the table
// cannot place is left to shaping.
TEST(PrintGlyphs, PlaceAsciiTextsWhereShapingPutsThem) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setResolution(kPrintUnitsPerInch);
  const QFont font = PrintFont();
  const AsciiGlyphs table(font, &printer);
  int placed = 0;
  for (const char* text : {"AVATAR", "To Wa, T. y LTAVyT", "office fluffy", "1,234.56",
                           "  lead and trail  ", "~!@#$%^&*()_+{}|:\"<>?`-=[]\\;',./"}) {
    SCOPED_TRACE(text);
    QTextLayout layout(QString::fromLatin1(text), font, &printer);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    const double width = table.Width(text);
    QList<quint32> glyphs;
    QList<QPointF> positions;
    const bool placedHere = table.Place(text, QPointF(10, 20), glyphs, positions);
    EXPECT_EQ(placedHere, width >= 0);
    if (!placedHere) continue;
    ++placed;
    EXPECT_NEAR(width, line.horizontalAdvance(), 1e-6);
    const QList<QGlyphRun> shaped = layout.glyphRuns();
    ASSERT_EQ(shaped.size(), 1);
    EXPECT_EQ(glyphs, shaped[0].glyphIndexes());
    ASSERT_EQ(positions.size(), shaped[0].positions().size());
    for (qsizetype i = 0; i < positions.size(); ++i) {
      EXPECT_NEAR(positions[i].x() - 10, shaped[0].positions()[i].x(), 1e-6);
      EXPECT_EQ(positions[i].y(), 20);
    }
  }
  EXPECT_GE(placed, 4);
  EXPECT_LT(table.Width("caf\xE9"), 0);
  EXPECT_LT(table.Width("two\nlines"), 0);
}

TEST_F(ZellomPrintTest, OneBlockOfThreeByTwoCells) {
  // Windows-1252: the cell "caf\xE9" prints as "café". A line break prints as a blank.
  MainWindow& w = Start(
      "FileName=" + File("t.csv", "a,b,c\r\nalpha,b,gamma\r\nd,caf\xE9,\"f\r\ng\"\r\nx,y,z\r\n") +
      "\n");
  Click(w, 0, 0);
  Click(w, 1, 2, Qt::ShiftModifier);
  ui_.printAnswers = {true};
  QTest::keyClick(&w, Qt::Key_P, Qt::ControlModifier);
  ASSERT_EQ(ui_.shown.size(), 1u);
  EXPECT_EQ(ui_.shown[0].kind, table::ScriptedUiServices::Shown::Print);
  EXPECT_EQ(ui_.shown[0].caption, QStringLiteral("Print Job"));

  const PdfText text = Printed();
  EXPECT_EQ(text.pages, 1);
  ASSERT_EQ(text.words.size(), 7u);  // no titles, nothing outside the block
  const PdfWord* alpha = text.Find(QStringLiteral("alpha"));
  const PdfWord* d = text.Find(QStringLiteral("d"));
  const PdfWord* b = text.Find(QStringLiteral("b"));
  const PdfWord* cafe = text.Find(QStringLiteral("caf\u00e9"));
  const PdfWord* gamma = text.Find(QStringLiteral("gamma"));
  const PdfWord* f = text.Find(QStringLiteral("f"));
  const PdfWord* g = text.Find(QStringLiteral("g"));
  ASSERT_TRUE(alpha && d && b && cafe && gamma && f && g);
  // The first line two lines below the top margin, the second one line lower.
  for (const PdfWord* word : {alpha, b, gamma}) EXPECT_NEAR(word->y, LineY(2), kTolerance);
  for (const PdfWord* word : {d, cafe, f, g}) EXPECT_NEAR(word->y, LineY(3), kTolerance);
  // Each column 200 units beyond the widest text of the one before.
  const double gap = kPrintColumnGap * kPointsPerUnit;
  EXPECT_NEAR(alpha->x, left_, kTolerance);
  EXPECT_NEAR(d->x, left_, kTolerance);
  EXPECT_NEAR(b->x, alpha->right + gap, kTolerance);
  EXPECT_NEAR(cafe->x, b->x, kTolerance);
  EXPECT_NEAR(gamma->x, cafe->right + gap, kTolerance);
  EXPECT_NEAR(f->x, gamma->x, kTolerance);
  EXPECT_GT(g->x, f->right);
  EXPECT_EQ(w.State().table.Dirty, 0);
}

TEST_F(ZellomPrintTest, TwoBlocksShareColumnWidthsByPosition) {
  MainWindow& w = Start("FileName=" +
                        File("t.csv",
                             "a,b,c,d\n"
                             "n1,n2,n3,n4\n"
                             "m1,m2,m3,m4\n"
                             "k1,k2,a-much-wider-text,k4\n"
                             "j1,j2,j3,j4\n") +
                        "\n");
  // Block 1: rows 0..1 of columns 0..1; block 2, made later: rows 2..3 of columns 2..3.
  Click(w, 0, 0);
  Click(w, 1, 1, Qt::ShiftModifier);
  Click(w, 2, 2, Qt::ControlModifier);
  Click(w, 3, 3, Qt::ShiftModifier);
  ui_.printAnswers = {true};
  w.Dispatch(kCmdPrint);

  const PdfText text = Printed();
  ASSERT_EQ(text.words.size(), 8u);
  std::map<QString, const PdfWord*> at;
  for (const PdfWord& word : text.words) at[word.text] = &word;
  ASSERT_EQ(at.size(), 8u);
  // The later block first, on lines 3 and 4; the other after two empty lines.
  EXPECT_NEAR(at["a-much-wider-text"]->y, LineY(2), kTolerance);
  EXPECT_NEAR(at["j3"]->y, LineY(3), kTolerance);
  EXPECT_NEAR(at["n1"]->y, LineY(6), kTolerance);
  EXPECT_NEAR(at["m1"]->y, LineY(7), kTolerance);
  // Both blocks start at the left margin, and the widest first-position text of either sets
  // the second column for both.
  for (const char* word : {"a-much-wider-text", "j3", "n1", "m1"})
    EXPECT_NEAR(at[word]->x, left_, kTolerance) << word;
  const double second = at["a-much-wider-text"]->right + kPrintColumnGap * kPointsPerUnit;
  for (const char* word : {"k4", "j4", "n2", "m2"})
    EXPECT_NEAR(at[word]->x, second, kTolerance) << word;
}

TEST_F(ZellomPrintTest, ASortedTablePrintsTheRowsAsShown) {
  MainWindow& w =
      Start("FileName=" + File("t.csv", "Name,Id\ncherry,3\napple,1\nbanana,2\n") + "\n");
  emit w.Grid()->ColumnClicked(0, Qt::NoModifier);
  ASSERT_EQ(w.State().table.DX, (std::vector<int32_t>{0, 2, 3, 1}));
  w.Grid()->setFocus();
  QTest::keyClick(w.Grid(), Qt::Key_A, Qt::ControlModifier);
  ui_.printAnswers = {true};
  w.Dispatch(kCmdPrint);

  const PdfText text = Printed();
  ASSERT_EQ(text.words.size(), 6u);
  const char* const rows[][2] = {{"apple", "1"}, {"banana", "2"}, {"cherry", "3"}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(rows[i][0]);
    const PdfWord* name = text.Find(QString::fromLatin1(rows[i][0]));
    const PdfWord* id = text.Find(QString::fromLatin1(rows[i][1]));
    ASSERT_TRUE(name && id);
    EXPECT_NEAR(name->y, LineY(2 + i), kTolerance);
    EXPECT_NEAR(id->y, name->y, kTolerance);
  }
}

TEST_F(ZellomPrintTest, ASelectionTallerThanAPagePrintsEveryRow) {
  constexpr int kRows = 300;
  std::string bytes = "Row,Other\n";
  for (int i = 1; i <= kRows; ++i)
    bytes += "r" + std::to_string(i) + ",o" + std::to_string(i) + "\n";
  MainWindow& w = Start("FileName=" + File("t.csv", bytes) + "\n");
  // Column 0 of every row.
  Click(w, 0, 0);
  w.Grid()->setFocus();
  QTest::keyClick(w.Grid(), Qt::Key_Space, Qt::ControlModifier);
  ui_.printAnswers = {true};
  w.Dispatch(kCmdPrint);

  const PdfText text = Printed();
  ASSERT_EQ(text.words.size(), static_cast<size_t>(kRows));
  ASSERT_GE(text.pages, 3);
  int page = -1;
  int lineOnPage = 0;
  for (int i = 0; i < kRows; ++i) {
    const PdfWord& word = text.words[static_cast<size_t>(i)];
    ASSERT_EQ(word.text, QStringLiteral("r%1").arg(i + 1));
    if (word.page != page) {
      // Each page in turn; the first starts two lines down, the others at the top margin.
      ASSERT_EQ(word.page, page + 1) << word.text.toStdString();
      page = word.page;
      lineOnPage = page == 0 ? kPrintLinesBeforeFirstBlock : 0;
    }
    EXPECT_NEAR(word.y, LineY(lineOnPage), kTolerance) << word.text.toStdString();
    EXPECT_NEAR(word.x, left_, kTolerance);
    EXPECT_LE(word.bottom, areaBottom_);
    ++lineOnPage;
  }
  EXPECT_EQ(page + 1, text.pages);
}

// Columns that do not fit the page's width continue on further pages, across and then down:
// every cell is printed, and each page has its column titles and its number.
TEST_F(ZellomPrintTest, ColumnsThatDoNotFitTheWidthContinueOnFurtherPages) {
  constexpr int kCols = 10;
  constexpr int kRows = 150;  // more than one page down
  std::string bytes;
  for (int c = 1; c <= kCols; ++c)
    bytes += (c > 1 ? "," : "") + std::string("T") + std::to_string(c);
  bytes += "\n";
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kCols; ++c)
      bytes += (c > 1 ? "," : "") + std::string("cell-number-r") + std::to_string(r) + "c" +
               std::to_string(c);
    bytes += "\n";
  }
  MainWindow& w = Start("FileName=" + File("t.csv", bytes) + "\n");
  w.Grid()->setFocus();
  QTest::keyClick(w.Grid(), Qt::Key_A, Qt::ControlModifier);
  ui_.printAnswers = {true};
  w.Dispatch(kCmdPrint);

  PdfText margins;
  const PdfText text = Printed(&margins);
  ASSERT_EQ(text.words.size(), static_cast<size_t>(kRows * kCols));
  std::map<QString, const PdfWord*> at;
  for (const PdfWord& word : text.words) at[word.text] = &word;
  ASSERT_EQ(at.size(), static_cast<size_t>(kRows * kCols));
  ASSERT_GE(text.pages, 4);
  // Across first: the first row's last column is on a later page than its first column, and
  // the next page down starts after every band of the first.
  const PdfWord* first = at["cell-number-r1c1"];
  const PdfWord* last = at["cell-number-r1c10"];
  ASSERT_TRUE(first && last);
  EXPECT_EQ(first->page, 0);
  EXPECT_GT(last->page, 0);
  EXPECT_NEAR(at["cell-number-r1c1"]->x, left_, kTolerance);
  const int bands = last->page + 1;
  EXPECT_EQ(at[QStringLiteral("cell-number-r%1c1").arg(kRows)]->page % bands, 0);
  for (const PdfWord& word : text.words) EXPECT_LE(word.right, 8.5 * 72) << word.text.toStdString();
  // Each page: its titles over its columns and its number.
  for (int page = 0; page < text.pages; ++page) {
    SCOPED_TRACE(page);
    int titles = 0;
    bool numbered = false;
    for (const PdfWord& word : margins.words) {
      if (word.page != page) continue;
      titles += word.text.startsWith(QLatin1Char('T'));
      numbered = numbered || word.text == QString::number(page + 1);
    }
    EXPECT_GT(titles, 0);
    EXPECT_TRUE(numbered);
  }
}

// A job is printed page by page while the window goes on painting; ESC stops it, and the file
// it was printing to stays as it was, with nothing left beside it.
TEST_F(ZellomPrintTest, EscStopsALongJob) {
  std::string bytes = "Row\n";
  for (int i = 1; i <= 1000; ++i) bytes += "r" + std::to_string(i) + "\n";
  MainWindow& w = Start("FileName=" + File("t.csv", bytes) + "\n");
  (void)File("printed.pdf", "an older file");
  w.Grid()->setFocus();
  QTest::keyClick(w.Grid(), Qt::Key_A, Qt::ControlModifier);
  const auto filesInFolder = [&] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> before = filesInFolder();

  // Through the command, as the user prints.
  ui_.printAnswers = {true};
  QCoreApplication::postEvent(w.Grid(),
                              new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  w.Dispatch(kCmdPrint);
  EXPECT_EQ(table::testing::ReadBytes(pdf_), "an older file");
  EXPECT_EQ(filesInFolder(), before);
  EXPECT_EQ(w.StatusText(3).toStdString(), window_texts::kPrintStopped);

  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(pdf_));
  EXPECT_EQ(PrintCells(printer, w.State(), [](int) {}), PrintOutcome::Printed);
  EXPECT_EQ(Printed().words.size(), 1000u);
  EXPECT_EQ(filesInFolder(), before);
  EXPECT_EQ(printer.outputFileName(), QString::fromStdString(pdf_));
}

TEST_F(ZellomPrintTest, ACancelledDialogPrintsAndReportsNothing) {
  MainWindow& w = Start("FileName=" + File("t.csv", "a,b\n1,2\n") + "\n");
  QToolBar* toolbar = w.Toolbar();
  QWidget* button = toolbar->widgetForAction(w.Action(kCmdPrint));
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->isEnabled());
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_EQ(ui_.shown.size(), 1u);
  EXPECT_EQ(ui_.shown[0].kind, table::ScriptedUiServices::Shown::Print);
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(pdf_)));
  EXPECT_EQ(ui_.beeps, 0);
  EXPECT_EQ(w.State().table.Dirty, 0);
  EXPECT_EQ(w.State().selection.Blocks.size(), 2u);
}

TEST_F(ZellomPrintTest, AFileThatCannotBeWrittenStopsTheJobQuietly) {
  MainWindow& w = Start("FileName=" + File("t.csv", "a,b\n1,2\n") + "\n");
  ui_.printFile = QString::fromStdString(folder_.File("missing-folder/printed.pdf"));
  ui_.printAnswers = {true};
  w.Dispatch(kCmdPrint);
  EXPECT_EQ(ui_.shown.size(), 1u);  // the dialog, and no message after it
  EXPECT_EQ(w.State().table.Dirty, 0);
}

}  // namespace
}  // namespace zellom
