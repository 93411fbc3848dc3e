// dump and resave: the reader and the writer on a named file.

#include <cstdio>
#include <string>
#include <string_view>

#include "commands.h"
#include "core/delimiter.h"
#include "core/table.h"

namespace tabletool {
namespace {

// A JSON string whose code points are the bytes of `bytes`, so any bytes survive.
void PrintJsonString(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  // Read as unsigned char: as a signed char, a byte from 0x80 up would be negative and fail both
  // the range tests and the index into kHex.
  for (unsigned char b : bytes) {
    if (b == '"' || b == '\\') {
      out += '\\';
      out += static_cast<char>(b);
    } else if (b >= 0x20 && b < 0x7F) {
      out += static_cast<char>(b);
    } else {
      out += "\\u00";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  out += '"';
}

}  // namespace

// Handles the first --delimiter; a second one stays in args, where the callers count it as a
// positional argument. Without the option the result is true and delimiter is left as it was.
bool TakeDelimiterOption(Args& args, std::optional<char>& delimiter) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--delimiter") continue;
    if (i + 1 == args.size()) return false;
    const std::string& value = args[i + 1];
    if (value == "TAB" || value == "tab") {
      // Refuses the quote and the line ends, which have their own meaning in such a file. A letter
      // of two bytes in UTF-8 has size 2 and is refused too.
      delimiter = '\t';
    } else if (value.size() == 1 && value[0] != '"' && value[0] != '\r' && value[0] != '\n') {
      delimiter = value[0];
    } else {
      return false;
    }
    // Comes after delimiter is set, because value refers into args and the erase ends its life.
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
               args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
    return true;
  }
  return true;
}

// LoadFile takes the path from t.FileName, so that is set first.
bool LoadTable(const std::string& path, std::optional<char> delimiter, table::Table& t) {
  t.FileName = path;
  const table::FileResult loaded = table::LoadFile(t, nullptr, delimiter);
  if (!loaded.ok) std::fprintf(stderr, "tabletool: %s\n", loaded.error.c_str());
  return loaded.ok;
}

int Dump(const Args& given) {
  Args args = given;
  std::optional<char> delimiter;
  if (!TakeDelimiterOption(args, delimiter)) return Usage("--delimiter takes one character or TAB");
  if (args.size() != 1) return Usage("dump takes one FILE [--delimiter CHAR]");
  table::Table t;
  if (!LoadTable(args[0], delimiter, t)) return 1;
  std::string out = "{\"titles\": [";
  for (int32_t c = 1; c <= t.ColCount; ++c) {
    if (c > 1) out += ", ";
    PrintJsonString(out, t.HeaderTitles[static_cast<size_t>(c)]);
  }
  out += "], \"rows\": [";
  for (int32_t r = 1; r <= t.RowCount; ++r) {
    out += r > 1 ? ", [" : "[";
    for (int32_t c = 1; c <= t.ColCount; ++c) {
      if (c > 1) out += ", ";
      // Goes through DX, so the rows come out in the table's current order.
      PrintJsonString(out, t.D.Cell(c, t.DX[static_cast<size_t>(r)]));
    }
    out += ']';
    if (out.size() > (1 << 20)) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  }
  out += "], \"rowCount\": " + std::to_string(t.RowCount) +
         ", \"colCount\": " + std::to_string(t.ColCount) + ", \"codePage\": \"" +
         table::CodePageName(t.CodePage) + "\", \"lineEnds\": \"" + table::LineEndsName(t.LineEnd) +
         "\", \"delimiter\": ";
  PrintJsonString(out, std::string(1, t.Delimiter));
  out += "}\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

// Loads under IN's name and saves under OUT's. A failed load or an unusable option returns before
// OUT is touched.
int Resave(const Args& given) {
  Args args = given;
  std::optional<char> delimiter;
  if (!TakeDelimiterOption(args, delimiter)) return Usage("--delimiter takes one character or TAB");
  if (args.size() != 2) return Usage("resave takes IN and OUT [--delimiter CHAR]");
  table::Table t;
  if (!LoadTable(args[0], delimiter, t)) return 1;
  // As Save As answered with the ending's delimiter: OUT's ending decides when it is another
  // than IN's; otherwise the table keeps the delimiter it was read with.
  if (const std::optional<char> offered = table::OfferedDelimiter(t.Delimiter, args[0], args[1]))
    table::UseDelimiter(t, *offered);
  // Changed only after the load, so IN is what was read and OUT is what SaveFile writes.
  t.FileName = args[1];
  const table::FileResult saved = table::SaveFile(t);
  if (!saved.ok) {
    std::fprintf(stderr, "tabletool: %s\n", saved.error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace tabletool
