/*
 * Measures and places printable ASCII text from a table of glyphs, advances and pair distances.
 * The constructor shapes each character once, Step fills in a pair's distance on first use, Width
 * sums the distances and Place turns them into positions. Step writes its cache even though it is
 * const, so concurrent calls on one object need a lock outside.
 */
#include "zellom/window/print_glyphs.h"

#include <QFont>
#include <QString>
#include <QTextLayout>

namespace zellom {
namespace {

// The glyph runs of `text` shaped on one line, and the line's width.
QList<QGlyphRun> Shaped(const QString& text, const QFont& font, QPaintDevice* device,
                        double* width = nullptr) {
  QTextLayout layout(text, font, device);
  layout.beginLayout();
  const QTextLine line = layout.createLine();
  layout.endLayout();
  if (width != nullptr) *width = line.horizontalAdvance();
  return layout.glyphRuns();
}

}  // namespace

AsciiGlyphs::AsciiGlyphs(const QFont& font, QPaintDevice* device)
    : shapingFont_(font), device_(device) {
  step_.fill(kUnknown);
  const QList<QGlyphRun> primary = Shaped(QStringLiteral("x"), font, device);
  // font_ stays invalid on this return, so Width answers -1 for any text that is not empty.
  if (primary.size() != 1) return;
  font_ = primary[0].rawFont();
  for (int c = kFirst; c <= kLast; ++c) {
    const size_t i = static_cast<size_t>(c - kFirst);
    const QList<QGlyphRun> runs = Shaped(QString(QChar(c)), font, device, &advance_[i]);
    // A character drawn from another font stays unknown, since Run sets a single font for its
    // glyphs.
    if (runs.size() != 1 || runs[0].glyphIndexes().size() != 1 || runs[0].rawFont() != font_)
      continue;
    glyph_[i] = runs[0].glyphIndexes()[0];
    known_[i] = true;
  }
}

double AsciiGlyphs::Step(unsigned char a, unsigned char b) const {
  // Both characters must be printable, or the index leaves the table; 'A' and 'B' give 33 * 95 +
  // 34 = 3169.
  double& step = step_[Pair(a, b)];
  if (step != kUnknown) return step;
  // Stored through the reference before the checks, so a refused pair is remembered and not shaped
  // again.
  step = -1;
  const size_t ia = static_cast<size_t>(a - kFirst);
  const size_t ib = static_cast<size_t>(b - kFirst);
  if (!known_[ia] || !known_[ib]) return step;
  const QList<QGlyphRun> runs = Shaped(QString(QChar(a)) + QChar(b), shapingFont_, device_);
  if (runs.size() != 1 || runs[0].rawFont() != font_) return step;
  const QList<quint32> glyphs = runs[0].glyphIndexes();
  const QList<QPointF> at = runs[0].positions();
  if (glyphs.size() == 2 && glyphs[0] == glyph_[ia] && glyphs[1] == glyph_[ib] &&
      at[0].y() == at[1].y())
    step = at[1].x() - at[0].x();
  return step;
}

double AsciiGlyphs::Width(std::string_view text) const {
  if (text.empty() || !font_.isValid()) return text.empty() ? 0 : -1;
  double width = 0;
  for (size_t k = 0; k + 1 < text.size(); ++k) {
    const auto a = static_cast<unsigned char>(text[k]);
    const auto b = static_cast<unsigned char>(text[k + 1]);
    if (!Printable(a) || !Printable(b)) return -1;
    const double step = Step(a, b);
    if (step < 0) return -1;
    width += step;
  }
  const auto last = static_cast<unsigned char>(text.back());
  if (!Printable(last) || !known_[static_cast<size_t>(last - kFirst)]) return -1;
  // For "abc" this is Step(a, b) + Step(b, c) + the advance of c.
  return width + advance_[static_cast<size_t>(last - kFirst)];
}

bool AsciiGlyphs::Place(std::string_view text, QPointF origin, QList<quint32>& glyphs,
                        QList<QPointF>& positions) const {
  // Checked before appending, so a refused text leaves both lists untouched and the loop below
  // meets only steps that are cached and not negative.
  if (Width(text) < 0) return false;
  double x = origin.x();
  for (size_t k = 0; k < text.size(); ++k) {
    const auto c = static_cast<unsigned char>(text[k]);
    glyphs.push_back(glyph_[static_cast<size_t>(c - kFirst)]);
    positions.push_back(QPointF(x, origin.y()));
    if (k + 1 < text.size()) x += Step(c, static_cast<unsigned char>(text[k + 1]));
  }
  return true;
}

QGlyphRun AsciiGlyphs::Run(const QList<quint32>& glyphs, const QList<QPointF>& positions) const {
  QGlyphRun run;
  run.setRawFont(font_);
  run.setGlyphIndexes(glyphs);
  run.setPositions(positions);
  return run;
}

}  // namespace zellom
