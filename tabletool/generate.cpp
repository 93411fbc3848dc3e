// generate: a reproducible table of mixed columns, for tests and benchmarks.

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "commands.h"
#include "core/atomic_file.h"
#include "core/delimiter.h"
#include "core/numbers.h"
#include "core/ordered_output.h"
#include "core/parallel.h"

namespace tabletool {
namespace {

// Writes a titles line and then the requested number of rows, built in batches on several threads.
// A row's values come from a generator seeded with its row number alone, so neither the batch size
// nor the thread count changes them. Editing these lists, or the draws in AppendRow, changes the
// generated data.
constexpr const char* kWords[] = {"alpha", "bravo", "cedar", "delta", "ember", "fjord", "grove",
                                  "haven", "ivory", "jolly", "koala", "lemon", "maple", "noble",
                                  "ocean", "pearl", "quilt", "raven", "sable", "tulip"};
constexpr const char* kNames[] = {"Ada Brandt",    "Bela Cortez",  "Cyril Dane", "Dora Ekberg",
                                  "Emil Fournier", "Fay Gallo",    "Gus Holm",   "Hana Ito",
                                  "Ivo Jansen",    "Jun Kowalski", "Kira Lund",  "Lev Moreau"};
constexpr const char* kCities[] = {"Aarhus", "Bergen",  "Cork",  "Dresden", "Espoo",  "Faro",
                                   "Graz",   "Haarlem", "Izmir", "Jena",    "Kaunas", "Lyon"};
constexpr const char* kPhrases[] = {"needs review",      "shipped on time", "called twice",
                                    "waiting for parts", "paid in full",    "see attached note",
                                    "returned unopened", "left at the door"};

// A small, fast generator seeded per row, so rows can be made in any order.
class RowRandom {
 public:
  explicit RowRandom(uint64_t row) : state_(row * 0x9E3779B97F4A7C15ull + 0x243F6A8885A308D3ull) {}
  // The SplitMix64 step: the state advances by a fixed odd constant and a mixed copy is returned.
  // The unsigned arithmetic is meant to wrap.
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Gives 0 to n - 1; n must not be 0.
  uint64_t Below(uint64_t n) { return Next() % n; }
  template <size_t N>
  const char* Pick(const char* const (&list)[N]) {
    return list[Below(N)];
  }

 private:
  uint64_t state_;
};

// Appends one record of ten fields separated by `d`. Fields share one random sequence, so an added
// draw shifts the values of the fields after it.
void AppendRow(std::string& out, uint64_t row, char d) {
  RowRandom random(row);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%" PRIu64, row);
  out += buffer;
  out += d;
  out += random.Pick(kWords);
  out += d;
  // Runs from -5000.00 to 14999.99, so the column holds negative amounts too.
  std::snprintf(buffer, sizeof buffer, "%.2f",
                static_cast<double>(random.Below(2000000)) / 100 - 5000);
  out += buffer;
  out += d;
  // Month, day, year. Days stop at 28 so that the date exists in any month; years run from 1970 to
  // 2029.
  std::snprintf(buffer, sizeof buffer, "%d/%d/%d", static_cast<int>(random.Below(12) + 1),
                static_cast<int>(random.Below(28) + 1), static_cast<int>(random.Below(60) + 1970));
  out += buffer;
  out += d;
  const std::string price =
      table::FormatWithMask(static_cast<double>(random.Below(500000000)) / 100, "$###,###,##0.00");
  // The mask groups thousands with commas, so the price needs quotes when the comma is also the
  // delimiter.
  out += d == ',' ? "\"" + price + "\"" : price;
  out += d;
  // Text with commas, quoted; now and then with a line break inside the quotes.
  out += '"';
  out += random.Pick(kWords);
  out += ", ";
  out += random.Pick(kWords);
  // About one row in 1000 gets a bare line feed inside the quotes, while the record itself ends in
  // CR LF.
  out += random.Below(1000) == 0 ? "\n" : ", ";
  out += random.Pick(kWords);
  out += '"';
  out += d;
  out += random.Pick(kNames);
  out += d;
  out += random.Pick(kCities);
  out += d;
  out += std::to_string(random.Below(100000));
  out += d;
  // About one row in 50 holds doubled quotes: "said ""called twice""" reads back as said "called
  // twice".
  if (random.Below(50) == 0) {
    out += "\"said \"\"";
    out += random.Pick(kPhrases);
    out += "\"\"\"";
  } else {
    out += random.Pick(kPhrases);
  }
  out += "\r\n";
}

}  // namespace

int Generate(const Args& args) {
  if (args.size() != 2) return Usage("generate takes ROWS and OUT");
  char* end = nullptr;
  const long long rows = std::strtoll(args[0].c_str(), &end, 10);
  // Rejects text without digits, trailing characters as in 12x, and negatives. Zero is accepted
  // and yields just the titles.
  if (end == args[0].c_str() || *end != '\0' || rows < 0)
    return Usage("ROWS must be a whole number");
  const std::string& out = args[1];
  const char d = table::DelimiterForFileName(out).value_or(',');

  constexpr int64_t kBatchRows = 20000;
  // Rounds up: 50000 rows give 69999 / 20000 = 3 batches, the last covering rows 40001 to 50000.
  const int64_t batches = (rows + kBatchRows - 1) / kBatchRows;
  const int threads = table::ThreadsFor(static_cast<size_t>(rows) * 100, size_t{4} << 20);
  const table::FileResult result = table::ReplaceFile(out, [&](int fd) {
    std::string titles = "Id,Word,Amount,Date,Price,Notes,Name,City,Count,Comment\r\n";
    // No title contains a comma itself, so each comma here is a separator.
    for (char& c : titles) {
      if (c == ',') c = d;
    }
    return table::WriteAll(fd, titles) &&
           table::WriteBatchesInOrder(
               fd, batches, threads, [&](int64_t b, table::TextBuffer& text) {
                 const int64_t first = b * kBatchRows + 1;
                 const int64_t last = std::min<int64_t>(rows, first + kBatchRows - 1);
                 std::string line;
                 for (int64_t r = first; r <= last; ++r) {
                   line.clear();
                   AppendRow(line, static_cast<uint64_t>(r), d);
                   text.Append(line);
                 }
               });
  });
  if (!result.ok) {
    std::fprintf(stderr, "tabletool: %s\n", result.error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace tabletool
