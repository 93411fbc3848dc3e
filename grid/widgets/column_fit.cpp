#include "grid/widgets/column_fit.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QString>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <queue>
#include <unordered_map>

#include "core/byte_buffer.h"
#include "core/code_page.h"
#include "core/parallel.h"
#include "core/table.h"

namespace table {
namespace {

// Measuring every cell of a long table with the font takes far longer than loading it, so
// each cell first gets an upper bound of its width, and only the cells whose bound reaches
// the widest width measured so far are measured. The bound is the sum of the characters'
// own advances plus every widening kerning of their pairs, which holds wherever a text is
// shaped one glyph per character in a font chosen by that character alone. Characters shaped
// with their neighbours make the cell unbounded, so it is always measured: marks, joiners,
// controls (tabs, line breaks), scripts with contextual forms or reordering, emoji sequences,
// and shared punctuation or symbols the grid's own font lacks (their fallback font follows
// the neighbouring script).
class AsciiWidths {
 public:
  explicit AsciiWidths(const QFont& font) {
    const QFontMetricsF metrics(font);
    for (int a = kFirst; a <= kLast; ++a)
      advance_[static_cast<size_t>(a)] = metrics.horizontalAdvance(QString(QChar(a)));
    for (int a = kFirst; a <= kLast; ++a) {
      for (int b = kFirst; b <= kLast; ++b) {
        const double kern = metrics.horizontalAdvance(QString(QChar(a)) + QChar(b)) -
                            advance_[static_cast<size_t>(a)] - advance_[static_cast<size_t>(b)];
        // A pair kerned narrower may not be kerned in a longer run: only widening counts.
        kerning_[Pair(a, b)] = std::max(0.0, kern);
      }
    }
    // Row 0 of the steps is a first character's.
    for (int a = 0; a <= kLast; ++a) {
      for (int b = kFirst; b <= kLast; ++b) {
        steps_[Pair(a, b)] = Units(advance_[static_cast<size_t>(b)] + kerning_[Pair(a, b)]);
      }
    }
  }
  // Pixels in the font's own unit of 1/64 pixel, rounded up: whole numbers add in a cycle,
  // where each floating-point sum of a chain would wait for the one before.
  static uint32_t Units(double pixels) {
    return static_cast<uint32_t>(std::ceil(std::max(0.0, pixels) * 64 - 1e-9));
  }
  static double Pixels(uint64_t units) { return static_cast<double>(units) / 64; }
  // The advance of b after a (0 for none) with their kerning, in units.
  uint32_t Step(unsigned a, unsigned b) const {
    return steps_[Pair(static_cast<int>(a), static_cast<int>(b))];
  }
  static bool Printable(unsigned b) { return b >= kFirst && b <= kLast; }
  double Advance(unsigned b) const { return advance_[b]; }
  double Kerning(unsigned a, unsigned b) const {
    return kerning_[Pair(static_cast<int>(a), static_cast<int>(b))];
  }

 private:
  static constexpr int kFirst = 0x20;
  static constexpr int kLast = 0x7E;
  static size_t Pair(int a, int b) { return static_cast<size_t>(a) * 128 + static_cast<size_t>(b); }

  std::array<double, 128> advance_{};
  std::vector<double> kerning_ = std::vector<double>(128 * 128, 0.0);
  std::vector<uint32_t> steps_ = std::vector<uint32_t>(128 * 128, 0);
};

// How many measured texts a thread keeps for their repeats.
constexpr size_t kMeasuredKept = size_t{1} << 16;

// The bound of cells on one thread: printable ASCII from the shared tables, other
// characters from caches filled with this thread's own font engine.
class CellBound {
 public:
  CellBound(const AsciiWidths& ascii, const QFont& font, AnsiCodePage page)
      : ascii_(ascii),
        font_(font),
        metrics_(font_),
        cellMetrics_(font_),
        primary_(QRawFont::fromFont(font_)),
        page_(page) {
    if (page_ == AnsiCodePage::Windows1252) {
      for (int b = 0x80; b < 0x100; ++b) {
        const char byte = static_cast<char>(b);
        const QString text = QString::fromStdString(ToUtf8(std::string_view(&byte, 1), page_));
        windows1252_[static_cast<size_t>(b - 0x80)] = text.size() == 1 ? text[0].unicode() : 0;
      }
    }
  }

  // The width of a text as the grid measures it. Tables repeat their values, so the widths
  // of the texts measured last are kept.
  int Measure(std::string_view text) {
    if (const auto known = measured_.find(text); known != measured_.end()) return known->second;
    const int width = cellMetrics_.horizontalAdvance(QString::fromStdString(ToUtf8(text, page_)));
    if (measured_.size() >= kMeasuredKept) measured_.clear();
    measured_.emplace(text, width);
    return width;
  }

  // The bound in pixels, or a negative value when the text has no safe bound.
  double Of(std::string_view text) {
    // Printable ASCII first, from the tables alone: most cells end here.
    uint64_t units = 0;
    unsigned previous = 0;
    size_t i = 0;
    for (; i < text.size(); ++i) {
      const auto b = static_cast<unsigned char>(text[i]);
      if (!AsciiWidths::Printable(b)) break;
      units += ascii_.Step(previous, b);
      previous = b;
    }
    const double width = AsciiWidths::Pixels(units);
    return i == text.size() ? width : Rest(text, i, width, previous);
  }

 private:
  double Rest(std::string_view text, size_t i, double width, char32_t previous) {
    while (i < text.size()) {
      const auto b = static_cast<unsigned char>(text[i]);
      char32_t c = b;
      if (b < 0x80) {
        if (!AsciiWidths::Printable(b)) return -1;
        ++i;
        width += ascii_.Advance(b);
        if (previous != 0)
          width += previous < 0x80 ? ascii_.Kerning(previous, b) : Kerning(previous, c);
        previous = c;
        continue;
      }
      if (page_ == AnsiCodePage::Windows1252) {
        c = windows1252_[b - 0x80];
        ++i;
      } else {
        c = Decode(text, i);
      }
      if (c == 0) return -1;
      const double advance = Advance(c);
      if (advance < 0) return -1;
      width += advance;
      if (previous != 0) width += Kerning(previous, c);
      previous = c;
    }
    return width;
  }

  // One UTF-8 character from text[i], moving i past it; 0 for a broken sequence.
  static char32_t Decode(std::string_view text, size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || i + length > text.size()) return 0;
    char32_t c = lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return 0;
      c = (c << 6) | (next & 0x3F);
    }
    i += length;
    return c <= 0x10FFFF ? c : 0;
  }

  bool ShapedAlone(char32_t c) const {
    switch (QChar::category(c)) {
      case QChar::Mark_NonSpacing:
      case QChar::Mark_SpacingCombining:
      case QChar::Mark_Enclosing:
      case QChar::Other_Control:
      case QChar::Other_Format:
      case QChar::Other_Surrogate:
      case QChar::Other_PrivateUse:
      case QChar::Other_NotAssigned:
      case QChar::Separator_Line:
      case QChar::Separator_Paragraph:
        return false;
      default:
        break;
    }
    if ((c >= 0x1F1E6 && c <= 0x1F1FF) || (c >= 0x1F3FB && c <= 0x1F3FF))
      return false;  // flags, skin tones
    switch (QChar::script(c)) {
      case QChar::Script_Common:
        return primary_.supportsCharacter(static_cast<uint>(c));
      case QChar::Script_Latin:
      case QChar::Script_Greek:
      case QChar::Script_Cyrillic:
      case QChar::Script_Armenian:
      case QChar::Script_Georgian:
      case QChar::Script_Han:
      case QChar::Script_Hiragana:
      case QChar::Script_Katakana:
      case QChar::Script_Bopomofo:
        return true;
      case QChar::Script_Hangul:
        return c >= 0xAC00 && c <= 0xD7A3;  // syllables; jamo join
      default:
        return false;
    }
  }

  double Single(char32_t c) const { return metrics_.horizontalAdvance(QString::fromUcs4(&c, 1)); }

  struct Character {
    double advance;  // negative: no bound
    int font;        // index into fonts_, -1 when not known
  };

  const Character& Info(char32_t c) {
    if (const auto known = characters_.find(c); known != characters_.end()) return known->second;
    const bool alone = ShapedAlone(c);
    return characters_.emplace(c, Character{alone ? Single(c) : -1, alone ? FontOf(c) : -1})
        .first->second;
  }

  double Advance(char32_t c) { return Info(c).advance; }

  // Whether an OpenType GPOS table holds any lookup: some fonts carry one with a header only.
  static bool HasLookups(const QByteArray& gpos) {
    const auto u16 = [&](qsizetype at) {
      return at + 2 <= gpos.size() ? (static_cast<unsigned char>(gpos[at]) << 8) |
                                         static_cast<unsigned char>(gpos[at + 1])
                                   : -1;
    };
    if (gpos.isEmpty()) return false;
    const int lookupList = u16(8);
    if (lookupList <= 0)
      return lookupList != 0;  // a table too short to read counts as one that positions
    const int lookups = u16(lookupList);
    return lookups != 0;
  }

  // Which font a character is drawn in (the grid's or a fallback), as an index into fonts_.
  int FontOf(char32_t c) {
    QTextLayout layout(QString::fromUcs4(&c, 1), font_);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    int index = -1;  // unknown: its pairs are measured
    if (runs.size() == 1) {
      const QRawFont raw = runs[0].rawFont();
      const QString name = raw.familyName() + QChar(0) + raw.styleName();
      const auto found = std::find_if(fonts_.begin(), fonts_.end(),
                                      [&](const auto& f) { return f.first == name; });
      if (found != fonts_.end()) {
        index = static_cast<int>(found - fonts_.begin());
      } else {
        // Only a font with positioning or kerning tables can move a glyph by its neighbour.
        const bool positions =
            HasLookups(raw.fontTable("GPOS")) || !raw.fontTable("kern").isEmpty();
        fonts_.emplace_back(name, positions);
        index = static_cast<int>(fonts_.size()) - 1;
      }
    }
    return index;
  }

  double Kerning(char32_t a, char32_t b) {
    // Glyphs of two fonts are shaped apart, and a font without positioning tables kerns nothing.
    const int fontA = Info(a).font;
    const int fontB = Info(b).font;
    if (fontA >= 0 && fontB >= 0 && (fontA != fontB || !fonts_[static_cast<size_t>(fontA)].second))
      return 0.0;
    const uint64_t key = static_cast<uint64_t>(a) << 32 | b;
    if (const auto known = kerning_.find(key); known != kerning_.end()) return known->second;
    const char32_t pair[] = {a, b};
    const double kern =
        metrics_.horizontalAdvance(QString::fromUcs4(pair, 2)) - Single(a) - Single(b);
    kerning_.emplace(key, std::max(0.0, kern));
    return std::max(0.0, kern);
  }

  const AsciiWidths& ascii_;
  QFont font_;  // each thread measures with a font of its own
  QFontMetricsF metrics_;
  QFontMetrics cellMetrics_;
  QRawFont primary_;
  AnsiCodePage page_;
  std::array<char32_t, 128> windows1252_{};
  std::unordered_map<char32_t, Character> characters_;
  std::unordered_map<uint64_t, double> kerning_;
  std::vector<std::pair<QString, bool>>
      fonts_;  // family and style, and whether it positions glyphs
  std::unordered_map<std::string_view, int> measured_;  // views into the table's cells
};

// The most a cell of bound `b` can measure: the font rounds the total to whole pixels, and
// a 1/128 pixel absorbs the sums of fractions.
int MostPixels(double b) { return static_cast<int>(std::floor(b + 0.5 + 1.0 / 128)); }

struct ColumnCandidates {
  int unboundedWidest = -1;                        // the widest cell without a bound, measured
  std::vector<std::pair<double, int32_t>> widest;  // the widest bounds, widest first
  bool more = false;                               // cells beyond `widest` were left out
};

constexpr size_t kWidest = 64;

ColumnCandidates Candidates(const Table& t, int32_t col, CellBound& bound) {
  ColumnCandidates found;
  using Entry = std::pair<double, int32_t>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> widest;
  for (int32_t r = 1; r <= t.RowCount; ++r) {
    const std::string_view text = t.D.Cell(col, r);
    if (text.empty()) continue;
    const double b = bound.Of(text);
    if (b < 0) {
      found.unboundedWidest = std::max(found.unboundedWidest, bound.Measure(text));
    } else if (widest.size() < kWidest) {
      widest.push({b, r});
    } else if (b > widest.top().first) {
      widest.pop();
      widest.push({b, r});
      found.more = true;
    } else {
      found.more = true;
    }
  }
  while (!widest.empty()) {
    found.widest.push_back(widest.top());
    widest.pop();
  }
  std::reverse(found.widest.begin(), found.widest.end());
  return found;
}

}  // namespace

std::vector<int> FitColumnWidths(const Table& t, const QFont& cellFont, const QFont& titleFont) {
  // The candidate lists of every column are the fit's one large allocation.
  if (ByteBuffer::InjectedFailureForTesting()) throw std::bad_alloc();
  std::vector<int> widths(static_cast<size_t>(std::max(0, t.ColCount)), 0);
  if (t.ColCount <= 0) return widths;
  const AsciiWidths ascii(cellFont);
  std::vector<ColumnCandidates> columns(static_cast<size_t>(t.ColCount));
  const int threads =
      std::min(t.ColCount, ThreadsFor(static_cast<size_t>(t.RowCount) * 64, size_t{1} << 22));
  RunParallel(threads, [&](int k) {
    CellBound bound(ascii, cellFont, t.CodePage);
    for (int32_t c = k; c < t.ColCount; c += threads)
      columns[static_cast<size_t>(c)] = Candidates(t, c + 1, bound);
  });
  CellBound bound(ascii, cellFont, t.CodePage);

  const QFontMetrics titleMetrics(titleFont);
  for (int32_t c = 0; c < t.ColCount; ++c) {
    const ColumnCandidates& found = columns[static_cast<size_t>(c)];
    const auto measure = [&](int32_t row) { return bound.Measure(t.D.Cell(c + 1, row)); };
    int widest = found.unboundedWidest;
    bool reachedEnd = true;
    for (const auto& [b, r] : found.widest) {
      if (MostPixels(b) <= widest) {
        reachedEnd = false;
        break;
      }
      widest = std::max(widest, measure(r));
    }
    if (reachedEnd && found.more) {
      // Every kept bound could still be the widest, so could the cells left out: each that
      // may pass the widest so far is measured.
      for (int32_t r = 1; r <= t.RowCount; ++r) {
        const std::string_view text = t.D.Cell(c + 1, r);
        const double b = text.empty() ? -1 : bound.Of(text);
        if (b >= 0 && MostPixels(b) > widest) widest = std::max(widest, measure(r));
      }
    }
    int w = widest >= 0 ? widest + 15 : 0;
    const size_t title = static_cast<size_t>(c) + 1;
    const QString titleText =
        title < t.HeaderTitles.size()
            ? QString::fromStdString(ToUtf8(t.HeaderTitles[title], t.CodePage))
            : QString();
    w = std::max(w, titleMetrics.horizontalAdvance(titleText) + 40);
    widths[static_cast<size_t>(c)] = w;
  }
  return widths;
}

}  // namespace table
