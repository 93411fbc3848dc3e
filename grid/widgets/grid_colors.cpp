#include "grid/widgets/grid_colors.h"

#include <algorithm>
#include <cmath>

namespace table {
namespace {

double Linear(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double RelativeLuminance(const QColor& c) {
  const QColor rgb = c.toRgb();
  return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) + 0.0722 * Linear(rgb.blueF());
}

// `from` moved `share` (0 ... 1) of the way to `to`.
QColor Blend(const QColor& from, const QColor& to, double share) {
  const auto mix = [share](int a, int b) {
    return static_cast<int>(std::lround(a + (b - a) * share));
  };
  const QColor f = from.toRgb(), t = to.toRgb();
  return QColor(mix(f.red(), t.red()), mix(f.green(), t.green()), mix(f.blue(), t.blue()));
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableTextOn(const QColor& background, const QColor& preferred) {
  if (ContrastRatio(background, preferred) >= kReadableContrast) return preferred;
  const QColor black(Qt::black), white(Qt::white);
  return ContrastRatio(background, black) >= ContrastRatio(background, white) ? black : white;
}

GridColors GridColorsOf(const QPalette& palette, bool fullHighlight) {
  GridColors colors;
  colors.base = palette.color(QPalette::Active, QPalette::Base);
  colors.text = ReadableTextOn(colors.base, palette.color(QPalette::Active, QPalette::Text));
  // As faint on a dark base as the light grey of a white one.
  colors.lines = Blend(colors.base, colors.text, 0.14);
  const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
  if (fullHighlight) {
    colors.currentRow = highlight;
    colors.currentRowText =
        ReadableTextOn(highlight, palette.color(QPalette::Active, QPalette::HighlightedText));
  } else {
    // A tint of the highlight: the row stands out and its cells read as the others do.
    colors.currentRow = Blend(colors.base, highlight, 0.4);
    colors.currentRowText = ReadableTextOn(colors.currentRow, colors.text);
  }
  return colors;
}

}  // namespace table
