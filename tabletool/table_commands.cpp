// dump and resave: the reader and the writer on a named file.

#include <cstdio>
#include <string>
#include <string_view>

#include "commands.h"
#include "core/table.h"

namespace tabletool {
namespace {

// A JSON string whose code points are the bytes of `bytes`, so any bytes survive.
void PrintJsonString(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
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

// Builds one JSON object by hand, in the order titles, rows, counts, code page and line ends. A
// failed load returns 1 before anything reaches stdout.
int Dump(const Args& args) {
  if (args.size() != 1) return Usage("dump takes one FILE");
  table::Table t;
  t.FileName = args[0];
  const table::FileResult loaded = table::LoadFile(t);
  if (!loaded.ok) {
    std::fprintf(stderr, "tabletool: %s\n", loaded.error.c_str());
    return 1;
  }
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
      // Cell takes the column first, then the stored row, which DX gives for displayed row r.
      PrintJsonString(out, t.D.Cell(c, t.DX[static_cast<size_t>(r)]));
    }
    out += ']';
    // Full megabytes are written out between rows, so the text in memory stays near that size plus
    // one row.
    if (out.size() > (1 << 20)) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  }
  out += "], \"rowCount\": " + std::to_string(t.RowCount) +
         ", \"colCount\": " + std::to_string(t.ColCount) + ", \"codePage\": \"" +
         table::CodePageName(t.CodePage) + "\", \"lineEnds\": \"" + table::LineEndsName(t.LineEnd) +
         "\"}\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

int Resave(const Args& args) {
  if (args.size() != 2) return Usage("resave takes IN and OUT");
  table::Table t;
  t.FileName = args[0];
  const table::FileResult loaded = table::LoadFile(t);
  if (!loaded.ok) {
    std::fprintf(stderr, "tabletool: %s\n", loaded.error.c_str());
    return 1;
  }
  // LoadFile and SaveFile both take their path from the table, so changing FileName between them
  // sends the loaded table to OUT. The change must come after the load, or OUT would be read
  // instead of IN.
  t.FileName = args[1];
  const table::FileResult saved = table::SaveFile(t);
  if (!saved.ok) {
    std::fprintf(stderr, "tabletool: %s\n", saved.error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace tabletool
