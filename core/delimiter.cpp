#include "delimiter.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace table {
namespace {

// The candidates in the order they are tried after the ending's own.
constexpr std::array<char, 4> kCandidates = {';', '\t', '|', ','};

// What the lines judged so far say about each candidate.
class FieldCounts {
 public:
  // One more line, `delimiters[k]` of candidate k outside quotes.
  void AddLine(const std::array<long, 4>& delimiters) {
    if (lines_ == 0) first_ = delimiters;
    for (size_t k = 0; k < kCandidates.size(); ++k)
      even_[k] = even_[k] && delimiters[k] == first_[k];
    ++lines_;
  }
  int lines() const { return lines_; }
  // Whether candidate k splits every line into the same number of fields, more than one.
  bool Splits(size_t k) const { return lines_ > 0 && even_[k] && first_[k] > 0; }
  const std::array<long, 4>& title() const { return first_; }

 private:
  std::array<long, 4> first_{};
  std::array<bool, 4> even_ = {true, true, true, true};
  int lines_ = 0;
};

size_t CandidateIndex(char c) {
  return static_cast<size_t>(std::find(kCandidates.begin(), kCandidates.end(), c) -
                             kCandidates.begin());
}

FieldCounts CountFields(std::string_view bytes) {
  FieldCounts counts;
  std::array<long, 4> line{};
  bool quoted = false;
  bool empty = true;
  size_t titleEnd = std::string_view::npos;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // A line cut off by the limit would count too few fields: the lines before it decide.
    if (titleEnd != std::string_view::npos && i - titleEnd > kBytesJudged) return counts;
    const char b = bytes[i];
    if (b == '"') {
      quoted = !quoted;
      empty = false;
      continue;
    }
    if (!quoted && (b == '\r' || b == '\n')) {
      if (b == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      if (counts.lines() == 0 && empty) return counts;  // an empty title line: nothing to judge
      if (!empty) counts.AddLine(line);
      if (titleEnd == std::string_view::npos) titleEnd = i;
      if (counts.lines() > kRecordsJudged) return counts;
      line = {};
      empty = true;
      continue;
    }
    empty = false;
    if (!quoted) {
      if (const size_t k = CandidateIndex(b); k < kCandidates.size()) ++line[k];
    }
  }
  if (!empty) counts.AddLine(line);
  return counts;
}

}  // namespace

std::optional<char> DelimiterForFileName(std::string_view fileName) {
  if (fileName.size() < 3) return std::nullopt;
  std::string ending(fileName.substr(fileName.size() - 3));
  // std::tolower is undefined for negative values other than EOF, hence the unsigned cast.
  for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ending == "csv") return ',';
  if (ending == "psv") return '|';
  if (ending == "tsv") return '\t';
  return std::nullopt;
}

char DetectDelimiter(std::string_view bytes, std::optional<char> ending) {
  const FieldCounts counts = CountFields(bytes);
  char own = ',';
  if (ending) {
    own = *ending;
  } else {
    long most = 0;
    for (char c : {',', '\t', '|'}) {
      if (const long n = counts.title()[CandidateIndex(c)]; n > most) {
        own = c;
        most = n;
      }
    }
  }
  if (const size_t k = CandidateIndex(own); k < kCandidates.size() && counts.Splits(k)) return own;
  for (size_t k = 0; k < kCandidates.size(); ++k) {
    if (counts.Splits(k)) return kCandidates[k];
  }
  return own;
}

std::optional<char> OfferedDelimiter(char own, std::string_view oldName, std::string_view newName) {
  const std::optional<char> ending = DelimiterForFileName(newName);
  if (!ending || *ending == own || ending == DelimiterForFileName(oldName)) return std::nullopt;
  return ending;
}

std::string DelimiterName(char delimiter) {
  return delimiter == '\t' ? std::string("TAB") : std::string(1, delimiter);
}

}  // namespace table
