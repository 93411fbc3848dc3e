#include "code_page_conversion.h"

#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "code_page.h"
#include "table.h"

namespace table {
namespace {

bool IsAscii(std::string_view text) {
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    if ((word & 0x8080808080808080ull) != 0) return false;
  }
  for (; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0x80) != 0) return false;
  }
  return true;
}

std::string TitleAsUtf8(std::string_view title, bool first) {
  if (first && title.starts_with(kUtf8ByteOrderMark)) {
    return std::string(kUtf8ByteOrderMark) +
           ToUtf8(title.substr(kUtf8ByteOrderMark.size()), AnsiCodePage::Windows1252);
  }
  return ToUtf8(title, AnsiCodePage::Windows1252);
}

struct NewCell {
  int32_t col;
  int32_t row;
  CellHandle handle;
};

}  // namespace

bool ConvertToUtf8(Table& t) {
  if (t.CodePage == AnsiCodePage::Utf8) return true;
  try {
    // Everything new is made first, so that running out of memory leaves every cell in the
    // one code page it had; the texts already added to the edit arena are then unused.
    std::vector<std::string> titles = t.HeaderTitles;
    bool changed = false;
    for (size_t c = 1; c < titles.size(); ++c) {
      if (IsAscii(titles[c])) continue;
      titles[c] = TitleAsUtf8(titles[c], c == 1);
      changed = true;
    }
    std::vector<NewCell> cells;
    for (int32_t r = 1; r <= t.D.Rows(); ++r) {
      const int32_t width = t.D.RowWidth(r);
      for (int32_t c = 1; c <= width; ++c) {
        const std::string_view text = t.D.Cell(c, r);
        if (IsAscii(text)) continue;
        // The text is copied before the arena grows under its view.
        cells.push_back({c, r, t.D.AddText(ToUtf8(text, AnsiCodePage::Windows1252))});
      }
    }
    // Cells inside a row's width: setting their handles allocates nothing.
    for (const NewCell& cell : cells) t.D.SetHandle(cell.col, cell.row, cell.handle);
    t.HeaderTitles = std::move(titles);
    t.CodePage = AnsiCodePage::Utf8;
    // Written in another code page, every line is written anew.
    t.D.ForgetRecords();
    ForgetTitleLine(t);
    if (changed || !cells.empty()) t.Dirty = 1;
    if (t.Changes != nullptr) t.Changes->ReencodedToUtf8();
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace table
