#pragma once

// Cells of printable ASCII placed glyph by glyph without shaping each of them: a long print
// spends most of its time shaping one cell after another, and most cells are such texts.

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <array>
#include <string_view>

class QPaintDevice;

namespace zellom {

// The glyphs of the printable ASCII characters in one font on one device, and where shaping
// puts the second of every pair of them, found by shaping each character once and each pair
// the first time a text holds it. A text of those characters is then placed as shaping would
// place it, wherever shaping moves a glyph by its neighbour alone (kerning). Characters drawn
// in another font and pairs that shaping turns into other glyphs (ligatures) are not in the
// table: texts holding them are left to shaping.
class AsciiGlyphs {
 public:
  AsciiGlyphs(const QFont& font, QPaintDevice* device);

  // The width of `text` as shaped, or a negative value when the table cannot place it.
  double Width(std::string_view text) const;
  // Appends the glyphs of `text`, its baseline starting at `origin`, to `glyphs` and
  // `positions`; false (and nothing appended) when the table cannot place it.
  bool Place(std::string_view text, QPointF origin, QList<quint32>& glyphs,
             QList<QPointF>& positions) const;
  // A run of the table's font with the glyphs and positions Place gathered.
  QGlyphRun Run(const QList<quint32>& glyphs, const QList<QPointF>& positions) const;

 private:
  static constexpr int kFirst = 0x20;
  static constexpr int kLast = 0x7E;
  static constexpr int kCount = kLast - kFirst + 1;
  static bool Printable(unsigned char c) { return c >= kFirst && c <= kLast; }
  static size_t Pair(unsigned char a, unsigned char b) {
    return static_cast<size_t>(a - kFirst) * kCount + static_cast<size_t>(b - kFirst);
  }

  // How far b starts after a, shaped the first time it is asked; negative where shaping does
  // more than move b.
  double Step(unsigned char a, unsigned char b) const;

  static constexpr double kUnknown = -2;
  QFont shapingFont_;
  QPaintDevice* device_;
  QRawFont font_;
  std::array<quint32, kCount> glyph_{};
  std::array<double, kCount> advance_{};
  std::array<bool, kCount> known_{};
  mutable std::array<double, kCount * kCount> step_{};  // by Pair(a, b), for Step
};

}  // namespace zellom
