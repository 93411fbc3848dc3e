/*
 * Builds a demonstration table of fixed shape and fills it with words drawn at random from a list.
 * The overload taking a path reads and splits the file, then hands the words and a clock-based
 * seed to the other overload. That one shapes the table before it looks at the words, so an
 * unusable list still leaves a titled table.
 */
#include "sample_data.h"

#include <chrono>
#include <ctime>
#include <random>

#include "delimiter.h"
#include "file_bytes.h"
#include "table.h"

namespace table {
namespace {

constexpr int32_t kSampleRows = 1000;
constexpr const char* kSampleTitles[] = {"Random", "Words", "From",   "The",   "Constitution",
                                         "of",     "the",   "United", "States"};
constexpr int32_t kSampleCols = static_cast<int32_t>(std::size(kSampleTitles));

uint32_t MillisecondsSinceMidnight() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  // 01:02:03.004 gives 3723 * 1000 + 4 = 3723004; a whole day stays below 2^32.
  return static_cast<uint32_t>((local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) * 1000 +
                               ms);
}

void MakeSampleShape(Table& t) {
  (void)t.D.Reset(kSampleCols, kSampleRows);
  // Element 0 is a filler, so that titles are indexed from 1 like the columns.
  t.HeaderTitles.assign(1, "");
  for (const char* title : kSampleTitles) t.HeaderTitles.emplace_back(title);
  t.RowCount = kSampleRows;
  t.ColCount = kSampleCols;
  // A table from no file is written with the delimiter its name's ending asks for.
  t.Delimiter = DelimiterForFileName(t.FileName).value_or(',');
  t.DecimalComma = false;
  t.CodePage = AnsiCodePage::Utf8;
  t.LineEnd = LineEnds::CrLf;
  ForgetTitleLine(t);
  t.Placeholder = PlaceholderRow::None;
  // Reads RowCount, so it has to come after the count is set.
  ResetRowOrder(t);
}

}  // namespace

std::vector<std::string> SplitWordList(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\x1A'));
  const size_t firstEnd = bytes.find_first_of("\r\n");
  // The first line end decides for the whole list: "a\nb" gives two words, but "a\r\nb\nc" gives
  // "a" and "b\nc".
  const bool lfMode = firstEnd != std::string_view::npos && bytes[firstEnd] == '\n';
  std::vector<std::string> words;
  std::string line;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' || (c == '\n' && lfMode)) {
      // Steps over the LF of a CR LF pair, which would otherwise end an extra empty line or start
      // the next word.
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      words.push_back(std::move(line));
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) words.push_back(std::move(line));
  return words;
}

bool FillSampleData(Table& t, const std::vector<std::string>& words, uint32_t seed) {
  MakeSampleShape(t);
  if (words.empty()) return false;
  std::mt19937 generator(seed);
  // The range is inclusive; with no words size() - 1 would wrap round, hence the return above.
  std::uniform_int_distribution<size_t> pick(0, words.size() - 1);
  for (int32_t c = 1; c <= kSampleCols; ++c) {
    for (int32_t r = 1; r <= kSampleRows; ++r) {
      if (!t.D.SetCell(c, r, words[pick(generator)])) return false;
    }
  }
  return true;
}

bool FillSampleData(Table& t, const std::string& wordListPath) {
  ByteBuffer bytes;
  std::vector<std::string> words;
  if (!wordListPath.empty() && ReadFileBytes(wordListPath, bytes).ok) {
    words = SplitWordList(std::string_view(bytes.data(), bytes.size()));
  }
  return FillSampleData(t, words, MillisecondsSinceMidnight());
}

}  // namespace table
