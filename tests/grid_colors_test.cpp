// The grid reads under every palette: each cell is grabbed from the screen and its text's
// contrast with its background measured.

#include "grid/widgets/grid_colors.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <map>

#include "grid/widgets/grid_view.h"
#include "test_support.h"
#include "window_fixture.h"
#include "zellom/window/main_window.h"

namespace table {
namespace {

QPalette DarkPalette() {
  QPalette p;
  p.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
  p.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
  p.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
  p.setColor(QPalette::AlternateBase, QColor(0x2a, 0x2a, 0x2a));
  p.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
  p.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
  p.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
  p.setColor(QPalette::Mid, QColor(0x50, 0x50, 0x50));
  p.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
  p.setColor(QPalette::HighlightedText, Qt::white);
  return p;
}

QPalette LightPalette() {
  QPalette p(QColor(0xef, 0xef, 0xef));
  p.setColor(QPalette::Base, Qt::white);
  p.setColor(QPalette::Text, Qt::black);
  p.setColor(QPalette::Highlight, QColor(0x30, 0x8c, 0xc6));
  p.setColor(QPalette::HighlightedText, Qt::white);
  return p;
}

// The best contrast any pixel of `area` has with the area's most common colour (its
// background): the text's, where there is text.
double TextContrast(const QImage& image, const QRect& area) {
  std::map<QRgb, int> counts;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) ++counts[image.pixel(x, y)];
  QRgb background = 0;
  int most = 0;
  for (const auto& [rgb, count] : counts) {
    if (count > most) {
      most = count;
      background = rgb;
    }
  }
  double best = 1;
  for (const auto& [rgb, count] : counts)
    best = std::max(best, ContrastRatio(QColor(background), QColor(rgb)));
  return best;
}

TEST(GridColors, ContrastRatioFollowsTheGuidelines) {
  EXPECT_NEAR(ContrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
  EXPECT_NEAR(ContrastRatio(Qt::white, Qt::white), 1.0, 1e-9);
  EXPECT_NEAR(ContrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
  // The preferred colour where it reads, else black or white; either reaches the ratio.
  EXPECT_EQ(ReadableTextOn(Qt::white, Qt::darkBlue), QColor(Qt::darkBlue));
  EXPECT_EQ(ReadableTextOn(QColor(144, 238, 144), Qt::white), QColor(Qt::black));
  EXPECT_EQ(ReadableTextOn(QColor(0, 0, 128), Qt::black), QColor(Qt::white));
  for (int grey = 0; grey < 256; grey += 5)
    EXPECT_GE(ContrastRatio(QColor(grey, grey, grey),
                            ReadableTextOn(QColor(grey, grey, grey), QColor(grey, grey, grey))),
              kReadableContrast);
}

// Every cell and every title under a light and a dark palette, with the block colours of the
// settings' defaults and a dark one, on selected and unselected cells and the current row.
TEST(GridColors, EveryCellReadsUnderLightAndDarkPalettes) {
  struct Case {
    const char* name;
    QPalette palette;
    Variant variant;
    QColor blockColor;
    bool useColors;
  };
  const QColor defaultOn(144, 238, 144), navy(0, 0, 128);
  const Case cases[] = {
      {"light, Zellom's default colours", LightPalette(), Variant::Zellom, defaultOn, true},
      {"dark, Zellom's default colours", DarkPalette(), Variant::Zellom, defaultOn, true},
      {"light, a dark block colour", LightPalette(), Variant::Zellom, navy, true},
      {"dark, a dark block colour", DarkPalette(), Variant::Zellom, navy, true},
      {"dark, Zellom without colours", DarkPalette(), Variant::Zellom, defaultOn, false},
      {"light, Plankwright", LightPalette(), Variant::Plankwright, defaultOn, false},
      {"dark, Plankwright", DarkPalette(), Variant::Plankwright, defaultOn, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Table t = testing::MakeTable({"HIH", "HIH", "HIH"}, testing::Rows(8, {"HIH", "HIH", "HIH"}));
    t.CurrentRow = 2;
    t.CurrentCol = 1;
    GridView grid(c.variant);
    grid.setPalette(c.palette);
    grid.resize(360, 260);
    grid.BindTable(&t, {100, 100, 100});
    grid.SetColors(c.blockColor, c.blockColor, c.blockColor, c.useColors);
    // Rows 0 ... 3 selected, the rest not.
    grid.SetSelectionProvider([](int32_t, int32_t, int32_t, int32_t) {
      return std::vector<QRect>{QRect(QPoint(0, 0), QPoint(2, 3))};
    });
    grid.show();
    QApplication::processEvents();

    const QImage cells = grid.viewport()->grab().toImage();
    for (int32_t row = 0; row < 8; ++row) {
      for (int32_t col = 0; col < 3; ++col) {
        SCOPED_TRACE(::testing::Message() << "cell " << row << ", " << col);
        const QRect cell = grid.CellRect(row, col).adjusted(2, 2, -2, -2);
        ASSERT_TRUE(cells.rect().contains(cell));
        EXPECT_GE(TextContrast(cells, cell), kReadableContrast);
      }
    }
    const QImage header = grid.HeaderWidget()->grab().toImage();
    for (int col = 0; col < 3; ++col) {
      SCOPED_TRACE(::testing::Message() << "title " << col);
      EXPECT_GE(TextContrast(header, QRect(col * 100 + 2, 2, 96, header.height() - 4)),
                kReadableContrast);
    }
  }
}

// Zellom's fixed editor keeps the edit colour it is given, with text that reads on it, and
// takes the palette's colours while it is not editing.
class FixedEditorColorsTest : public testing::WindowFixture<zellom::MainWindow> {
 protected:
  FixedEditorColorsTest() : WindowFixture("zellom.ini") {}
};

// A cell long enough for the long-text editor reads as well, and shows the edit colour too.
TEST_F(FixedEditorColorsTest, TheFixedEditorReadsInEveryColour) {
  std::string longCell;
  while (longCell.size() < 30'000) longCell += "HIHIH ";
  for (const std::string& cell : {std::string("HIHIH"), longCell}) {
    SCOPED_TRACE(cell.size());
    const std::string file = File("t.csv", "a\n" + cell + "\n");
    for (const char* editColor : {"14745599", "8388608"}) {  // the light default, and navy
      SCOPED_TRACE(editColor);
      for (const QPalette& palette : {LightPalette(), DarkPalette()}) {
        QApplication::setPalette(palette);
        zellom::MainWindow& w =
            Start("FileName=" + file + "\nFixedAlwaysVisible=1\nEditColor=" + editColor + "\n");
        table::CellLineEdit* editor = w.FixedEditor();
        ASSERT_EQ(editor->text(), QString::fromStdString(cell));
        ASSERT_EQ(editor->ShowsLong(), cell.size() > 10'000);
        const QRect inside = editor->rect().adjusted(4, 4, -editor->width() / 2, -4);
        EXPECT_GE(TextContrast(editor->grab().toImage(), inside), kReadableContrast);
        editor->setFocus();
        QApplication::processEvents();
        const QImage editing = editor->grab().toImage();
        EXPECT_GE(TextContrast(editing, inside), kReadableContrast);
        EXPECT_EQ(QColor(editing.pixel(inside.center().x(), inside.top())),
                  ColorFromSetting(std::atoi(editColor)));
        w.Grid()->setFocus();
        QApplication::processEvents();
        const QImage idle = editor->grab().toImage();
        EXPECT_GE(TextContrast(idle, inside), kReadableContrast);
        EXPECT_EQ(QColor(idle.pixel(inside.center().x(), inside.top())),
                  palette.color(QPalette::Base));
        window_.reset();
      }
    }
  }
  QApplication::setPalette(QPalette());
}

}  // namespace
}  // namespace table
