#include "column_fit.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QString>
#include <algorithm>
#include <array>
#include <cmath>
#include <queue>
#include <unordered_map>

#include "core/code_page.h"
#include "core/parallel.h"
#include "core/table.h"

namespace table {
namespace {

// Measuring every cell of a long table with the font takes far longer than loading it, so
// each cell first gets an upper bound of its width, and only the cells whose bound reaches
// the widest width measured so far are measured. The bound is safe only where text is
// shaped glyph by glyph with pair kerning: printable ASCII. Any other byte (a UTF-8 or
// Windows-1252 character of any script, a tab, a line break) makes the cell unbounded, so it
// is always measured.
class WidthBound {
 public:
  explicit WidthBound(const QFont& font) {
    const QFontMetricsF metrics(font);
    for (int a = kFirst; a <= kLast; ++a) advance_[static_cast<size_t>(a)] = metrics.horizontalAdvance(QString(QChar(a)));
    for (int a = kFirst; a <= kLast; ++a) {
      for (int b = kFirst; b <= kLast; ++b) {
        const QString pair = QString(QChar(a)) + QChar(b);
        // Only kerning that widens counts: a pair kerned narrower may not be kerned in a
        // longer run.
        const double kern = metrics.horizontalAdvance(pair) - advance_[static_cast<size_t>(a)] -
                            advance_[static_cast<size_t>(b)];
        kerning_[Pair(a, b)] = std::max(0.0, kern);
      }
    }
  }

  // The bound in pixels, or a negative value when the text has no safe bound.
  double Of(std::string_view text) const {
    double width = 0;
    unsigned previous = 0;
    for (const unsigned char b : text) {
      if (b < kFirst || b > kLast) return -1;
      width += advance_[b];
      if (previous != 0) width += kerning_[Pair(static_cast<int>(previous), b)];
      previous = b;
    }
    return width;
  }

 private:
  static constexpr int kFirst = 0x20;
  static constexpr int kLast = 0x7E;
  static size_t Pair(int a, int b) { return static_cast<size_t>(a) * 128 + static_cast<size_t>(b); }

  std::array<double, 128> advance_{};
  std::vector<double> kerning_ = std::vector<double>(128 * 128, 0.0);
};

// The most a cell of bound `b` can measure: the font rounds the total to whole pixels, and
// a 1/128 pixel absorbs the sums of fractions.
int MostPixels(double b) { return static_cast<int>(std::floor(b + 0.5 + 1.0 / 128)); }

struct ColumnCandidates {
  std::vector<int32_t> unbounded;                   // rows that are always measured
  std::vector<std::pair<double, int32_t>> widest;   // the widest bounds, widest first
  bool more = false;                                // cells beyond `widest` were left out
};

constexpr size_t kWidest = 64;
constexpr size_t kMeasuredKept = size_t{1} << 16;

ColumnCandidates Candidates(const Table& t, int32_t col, const WidthBound& bound) {
  ColumnCandidates found;
  using Entry = std::pair<double, int32_t>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> widest;
  for (int32_t r = 1; r <= t.RowCount; ++r) {
    const std::string_view text = t.D.Cell(col, r);
    if (text.empty()) continue;
    const double b = bound.Of(text);
    if (b < 0) {
      found.unbounded.push_back(r);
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
  std::vector<int> widths(static_cast<size_t>(std::max(0, t.ColCount)), 0);
  if (t.ColCount <= 0) return widths;
  const WidthBound bound(cellFont);
  std::vector<ColumnCandidates> columns(static_cast<size_t>(t.ColCount));
  const int threads = std::min(t.ColCount, ThreadsFor(static_cast<size_t>(t.RowCount) * 64, size_t{1} << 22));
  RunParallel(threads, [&](int k) {
    for (int32_t c = k; c < t.ColCount; c += threads) columns[static_cast<size_t>(c)] = Candidates(t, c + 1, bound);
  });

  // Text is measured on this thread only: the font engines are not shared between threads.
  const QFontMetrics metrics(cellFont);
  const QFontMetrics titleMetrics(titleFont);
  for (int32_t c = 0; c < t.ColCount; ++c) {
    const ColumnCandidates& found = columns[static_cast<size_t>(c)];
    // Columns repeat their values: a text is measured once.
    std::unordered_map<std::string_view, int> measured;
    const auto measure = [&](int32_t row) {
      const std::string_view text = t.D.Cell(c + 1, row);
      if (const auto known = measured.find(text); known != measured.end()) return known->second;
      const int w = metrics.horizontalAdvance(QString::fromStdString(ToUtf8(text, t.CodePage)));
      if (measured.size() < kMeasuredKept) measured.emplace(text, w);
      return w;
    };
    int widest = -1;
    for (int32_t r : found.unbounded) widest = std::max(widest, measure(r));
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
        title < t.HeaderTitles.size() ? QString::fromStdString(ToUtf8(t.HeaderTitles[title], t.CodePage)) : QString();
    w = std::max(w, titleMetrics.horizontalAdvance(titleText) + 40);
    widths[static_cast<size_t>(c)] = w;
  }
  return widths;
}

}  // namespace table
