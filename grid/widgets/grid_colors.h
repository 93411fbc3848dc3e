#pragma once

// The colours the grid paints with: the palette's for the cells, their text, the grid lines and
// the current row, and the user's block colours with a text colour that stays readable on them,
// so that a dark desktop theme shows the table as well as a light one does.

#include <QColor>
#include <QPalette>

namespace table {

// The contrast ratio of two colours as the web's accessibility guidelines define it, from 1 (the
// same luminance) to 21 (black on white).
double ContrastRatio(const QColor& a, const QColor& b);

// The ratio the guidelines ask of normal text.
inline constexpr double kReadableContrast = 4.5;

// `preferred` where it reads on `background` (kReadableContrast), otherwise black or white,
// whichever reads better; one of the two always reaches the ratio.
QColor ReadableTextOn(const QColor& background, const QColor& preferred);

struct GridColors {
  QColor base;        // a cell outside every selection
  QColor text;        // its text
  QColor lines;       // the grid lines between cells
  QColor currentRow;  // the current row, where no block colours show
  QColor currentRowText;
};

// The grid's colours under `palette`: cells on its base colour in its text colour, lines a
// faint blend of the two, the current row in its highlight (`fullHighlight`: Plankwright's row
// selection) or in a light tint of it (Zellom's current row when its block colours are off).
GridColors GridColorsOf(const QPalette& palette, bool fullHighlight);

}  // namespace table
