/*
 * Records a table as changes that grow a one-cell table and fill it, makes that one-cell table,
 * and recognises such records at a journal's head. Shapes come first, since titles and cells name
 * columns and rows that must exist by then.
 */
#include "untitled_journal.h"

#include "table_shape.h"

namespace table {

void AppendUntitledStart(JournalWriter& writer, const Table& t) {
  if (t.ColCount < 1 || t.RowCount < 1) return;
  if (t.ColCount > 1) {
    // For 5 columns this inserts 4 at column 2, as the base already has one.
    writer.AppendShapeChange(
        {.kind = ShapeChange::Kind::InsertColumns, .first = 2, .count = t.ColCount - 1}, "");
  }
  if (t.RowCount > 1) {
    writer.AppendShapeChange(
        {.kind = ShapeChange::Kind::InsertRows, .first = 2, .count = t.RowCount - 1}, "");
  }
  for (int32_t c = 1; c <= t.ColCount; ++c)
    writer.AppendTitle(c, t.HeaderTitles[static_cast<size_t>(c)]);
  writer.AppendBlock(t.D, 1, t.ColCount, BlockRows::Range(1, static_cast<size_t>(t.RowCount)),
                     false, false);
}

void MakeUntitledBase(Table& t, AnsiCodePage codePage) {
  (void)t.D.Reset(1, 1);
  // Titles are indexed from 1, so one column takes two entries.
  t.HeaderTitles.assign(2, "");
  t.RowCount = 1;
  t.ColCount = 1;
  t.Dirty = 0;
  t.FileName.clear();
  t.FileStamp = {};
  t.Delimiter = ',';
  t.CodePage = codePage;
  t.LineEnd = LineEnds::CrLf;
  ForgetTitleLine(t);
  t.Placeholder = PlaceholderRow::None;
  t.ColumnsChangedSinceTyped.clear();
  ResetRowOrder(t);
}

bool StartsWithUntitledStart(std::span<const JournalRecord> records) {
  for (const JournalRecord& record : records) {
    switch (record.type) {
      case JournalRecordType::Shape:
      case JournalRecordType::Title:
        continue;
      case JournalRecordType::Block:
        // A continued slice has more to follow; only the last one settles the answer.
        if (record.continued) continue;
        return record.col == 1;
      default:
        return false;
    }
  }
  return false;
}

}  // namespace table
