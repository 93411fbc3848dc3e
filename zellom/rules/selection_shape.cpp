#include "zellom/rules/selection_shape.h"

#include <algorithm>

namespace zellom {
namespace {

// A 0-based place after the change, given where its 1-based place went (0: deleted; the
// first place after the deleted run took its place), kept inside 0 ... limit - 1.
int32_t Follow(int32_t after, const table::ShapeChange& change, int32_t limit) {
  return std::clamp((after != 0 ? after : change.first) - 1, 0, std::max(limit - 1, 0));
}

}  // namespace

void AdjustBlocksForShapeChange(Selection& s, const table::ShapeChange& change, int32_t rows,
                                int32_t cols) {
  const auto row = [&](int32_t r) {
    return Follow(table::RowAfterShapeChange(change, r + 1), change, rows);
  };
  const auto col = [&](int32_t c) {
    return Follow(table::ColumnAfterShapeChange(change, c + 1), change, cols);
  };
  for (size_t i = 1; i < s.Blocks.size(); ++i) {
    BlockRect& b = s.Blocks[i];
    b = {col(b.FromCol), row(b.FromRow), col(b.ToCol), row(b.ToRow)};
  }
  if (s.HeaderColumn >= 0) {
    const int32_t moved = table::ColumnAfterShapeChange(change, s.HeaderColumn + 1);
    s.HeaderColumn = moved >= 1 && moved <= cols ? moved - 1 : -1;
  }
}

}  // namespace zellom
