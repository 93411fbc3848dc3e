/*
 * Holds the operations that reset a table's row order, change its delimiter and recognise a
 * placeholder row.
 */
#include "table.h"

#include "messages.h"

namespace table {

void ResetRowOrder(Table& t) {
  // RowCount must already be set; element 0 is unused.
  t.DX.resize(static_cast<size_t>(t.RowCount) + 1);
  t.DX[0] = 0;
  for (int32_t i = 1; i <= t.RowCount; ++i) t.DX[static_cast<size_t>(i)] = i;
  t.HiddenRows = 0;
}

void UseDelimiter(Table& t, char delimiter) {
  if (delimiter == t.Delimiter) return;
  t.Delimiter = delimiter;
  t.D.ForgetRecords();
  ForgetTitleLine(t);
}

bool ShowsOnlyPlaceholder(const Table& t) {
  // The flag alone does not decide: the cells are compared too, so a row since filled in no longer
  // counts.
  if (t.Placeholder == PlaceholderRow::None || t.RowCount != 1) return false;
  if (t.Placeholder == PlaceholderRow::FileEmpty) {
    return t.ColCount == 1 && t.HeaderTitles.size() == 2 && t.HeaderTitles[1].empty() &&
           t.D.Cell(1, 1) == messages::kFileEmpty;
  }
  for (int32_t col = 1; col <= t.ColCount; ++col) {
    if (!t.D.Cell(col, 1).empty()) return false;
  }
  return true;
}

}  // namespace table
