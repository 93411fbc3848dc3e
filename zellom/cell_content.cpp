#include "cell_content.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <new>
#include <optional>
#include <vector>

#include "core/numbers.h"
#include "core/table.h"

namespace zellom {
namespace {

// The block normalized and clipped to the table; nothing when the table has no cells.
std::optional<BlockRect> BlockInTable(const BlockRect& b, const table::Table& t) {
  if (t.RowCount <= 0 || t.ColCount <= 0) return std::nullopt;
  const BlockRect n = NormalizeBlock(b);
  const auto clampCol = [&](int32_t c) { return std::clamp(c, 0, t.ColCount - 1); };
  const auto clampRow = [&](int32_t r) { return std::clamp(r, 0, t.RowCount - 1); };
  return BlockRect{clampCol(n.FromCol), clampRow(n.FromRow), clampCol(n.ToCol), clampRow(n.ToRow)};
}

int32_t StorageRow(const table::Table& t, int32_t displayRow) {
  return t.DX[static_cast<size_t>(displayRow) + 1];
}

std::tm LocalTime(std::chrono::system_clock::time_point now) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  return local;
}

// Stores `text` once and gives every cell of every block its handle, the last block first.
bool WriteOneText(table::Table& t, const Selection& s, std::string_view text) {
  std::optional<table::CellHandle> handle;
  try {
    for (int32_t i = s.LastBlock(); i >= 1; --i) {
      const auto b = BlockInTable(s.Blocks[static_cast<size_t>(i)], t);
      if (!b) continue;
      for (int32_t r = b->FromRow; r <= b->ToRow; ++r) {
        const int32_t row = StorageRow(t, r);
        for (int32_t c = b->FromCol; c <= b->ToCol; ++c) {
          if (!handle) {
            if (!t.D.SetCell(c + 1, row, text)) return false;
            handle = t.D.Handle(c + 1, row);
            continue;
          }
          t.D.SetHandle(c + 1, row, *handle);
        }
      }
    }
  } catch (const std::bad_alloc&) {
    return false;  // a short row could not widen to take the cell
  }
  return true;
}

bool WriteNumbers(table::Table& t, const Selection& s, FormatKind kind) {
  for (int32_t i = s.LastBlock(); i >= 1; --i) {
    const auto b = BlockInTable(s.Blocks[static_cast<size_t>(i)], t);
    if (!b) continue;
    for (int32_t r = b->FromRow; r <= b->ToRow; ++r) {
      const int32_t row = StorageRow(t, r);
      for (int32_t c = b->FromCol; c <= b->ToCol; ++c) {
        const std::string text = FormattedNumberText(t.D.Cell(c + 1, row), kind);
        // A cell already in the format keeps its text: formatting twice costs no memory.
        if (t.D.Cell(c + 1, row) == text) continue;
        if (!t.D.SetCell(c + 1, row, text)) return false;
      }
    }
  }
  return true;
}

}  // namespace

std::string DateText(std::chrono::system_clock::time_point now) {
  const std::tm local = LocalTime(now);
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday,
                local.tm_year + 1900);
  return text;
}

std::string TimeText(std::chrono::system_clock::time_point now) {
  const std::tm local = LocalTime(now);
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

std::string FormattedNumberText(std::string_view text, FormatKind kind) {
  std::string plain;
  plain.reserve(text.size());
  for (char ch : text) {
    if (ch != '$' && ch != ',') plain += ch;
  }
  return table::FormatWithMask(table::NumericValue(plain),
                               kind == FormatKind::Currency ? kCurrencyMask : kNumberMask);
}

bool FormatCells(table::Table& t, const Selection& s, FormatKind kind,
                 std::chrono::system_clock::time_point now) {
  t.Dirty = 1;
  switch (kind) {
    case FormatKind::Date:
      return WriteOneText(t, s, DateText(now));
    case FormatKind::Time:
      return WriteOneText(t, s, TimeText(now));
    case FormatKind::Number:
    case FormatKind::Currency:
      return WriteNumbers(t, s, kind);
  }
  return true;
}

bool FillColumnRight(table::Table& t, const Selection& s) {
  t.Dirty = 1;
  const auto b = BlockInTable(s.Blocks.back(), t);
  if (!b) return true;
  try {
    for (int32_t r = b->FromRow; r <= b->ToRow; ++r) {
      const int32_t row = StorageRow(t, r);
      const table::CellHandle h = t.D.Handle(b->FromCol + 1, row);
      for (int32_t c = b->FromCol + 1; c <= b->ToCol; ++c) t.D.SetHandle(c + 1, row, h);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool FillRowDown(table::Table& t, const Selection& s) {
  t.Dirty = 1;
  const auto b = BlockInTable(s.Blocks.back(), t);
  if (!b || b->FromRow == b->ToRow) return true;
  try {
    // Row by row, the way the handles lie, rather than column by column.
    const int32_t topRow = StorageRow(t, b->FromRow);
    std::vector<table::CellHandle> top;
    top.reserve(static_cast<size_t>(b->ToCol - b->FromCol) + 1);
    for (int32_t c = b->FromCol; c <= b->ToCol; ++c) top.push_back(t.D.Handle(c + 1, topRow));
    for (int32_t r = b->FromRow + 1; r <= b->ToRow; ++r) {
      const int32_t row = StorageRow(t, r);
      for (int32_t c = b->FromCol; c <= b->ToCol; ++c)
        t.D.SetHandle(c + 1, row, top[static_cast<size_t>(c - b->FromCol)]);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool FillCornerAll(table::Table& t, const Selection& s) {
  t.Dirty = 1;
  const auto b = BlockInTable(s.Blocks.back(), t);
  if (!b) return true;
  const int32_t currentRow = std::clamp(t.CurrentRow, 0, t.RowCount - 1);
  const int32_t currentCol = std::clamp(t.CurrentCol, 0, t.ColCount - 1);
  const table::CellHandle h = t.D.Handle(currentCol + 1, StorageRow(t, currentRow));
  try {
    for (int32_t r = b->FromRow; r <= b->ToRow; ++r) {
      const int32_t row = StorageRow(t, r);
      for (int32_t c = b->FromCol; c <= b->ToCol; ++c) t.D.SetHandle(c + 1, row, h);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

std::string SumSelectedCells(const table::Table& t, const Selection& s) {
  double sum = 0;
  for (int32_t i = 1; i <= s.LastBlock(); ++i) {
    const auto b = BlockInTable(s.Blocks[static_cast<size_t>(i)], t);
    if (!b) continue;
    for (int32_t c = b->FromCol; c <= b->ToCol; ++c) {
      for (int32_t r = b->FromRow; r <= b->ToRow; ++r)
        sum += table::NumericValue(t.D.Cell(c + 1, StorageRow(t, r)));
    }
  }
  return table::NumberToText(sum);
}

uint64_t SelectedCellCount(const table::Table& t, const Selection& s) {
  uint64_t cells = 0;
  for (int32_t i = 1; i <= s.LastBlock(); ++i) {
    if (const auto b = BlockInTable(s.Blocks[static_cast<size_t>(i)], t)) {
      cells += static_cast<uint64_t>(b->ToCol - b->FromCol + 1) *
               static_cast<uint64_t>(b->ToRow - b->FromRow + 1);
    }
  }
  return cells;
}

}  // namespace zellom
