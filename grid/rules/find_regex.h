#pragma once

// A regular expression for the find dialogs: PCRE2, compiled once (JIT where the processor has
// it) and matched on UTF-8 text in UTF mode with Unicode properties, so that \w, \d, [[:alpha:]]
// and case folding read letters of every script. Invalid UTF-8 in a cell matches as no
// character. Copies share the compiled pattern, which threads may read at once; each thread
// matches through a Matcher of its own.
//
// A pattern that back-tracks without end (nested repeats on a long cell) meets one of PCRE2's
// limits: the match count, the depth, the heap or the JIT stack. Such a match is no answer, so
// the pattern gives up: it remembers why, and from then on matches nothing (each further test
// returns at once), so that the search it was in ends soon and its caller can say so.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct pcre2_real_code_8;
struct pcre2_real_jit_stack_8;
struct pcre2_real_match_context_8;
struct pcre2_real_match_data_8;

namespace table {

// Why a pattern did not compile: PCRE2's own words, and the character of the pattern (from 1)
// where it went wrong.
struct PatternError {
  std::string message;
  int64_t position = 0;

  bool operator==(const PatternError&) const = default;
};

class FindRegex {
 public:
  // `pattern` is UTF-8. With `wholeWords` a match counts only where neither the character
  // before it nor the one after it is a word character (letter, digit, underscore).
  FindRegex(std::string_view pattern, bool caseSensitive, bool wholeWords);

  bool Ok() const { return code_ != nullptr; }
  // Set when the pattern did not compile.
  const std::optional<PatternError>& Error() const { return error_; }
  // An ASCII byte that every match holds, so that text without it (and without any byte of
  // 0x80 or more, where a letter's other case may stand) cannot match; -1 when there is none.
  int RequiredByte() const { return requiredByte_; }
  bool CaseSensitive() const { return caseSensitive_; }
  // Whether a match never looks past its own ends (no anchors, word boundaries, lookarounds):
  // then a match in a cell is a match in any text that holds the cell, and many cells can be
  // searched as one text, each hit checked in its cell.
  bool ContextFree() const { return contextFree_; }
  // The fewest characters a match takes.
  size_t MinLength() const { return minLength_; }
  // Whether a match of this pattern or of a copy of it gave up at one of PCRE2's limits, on any
  // thread; PCRE2's reason ("match limit exceeded") once it did.
  bool GaveUp() const { return gaveUp_ && gaveUp_->load(std::memory_order_relaxed) != 0; }
  std::string GaveUpReason() const;

  // One thread's matching state.
  class Matcher {
   public:
    explicit Matcher(const FindRegex& regex);
    ~Matcher();
    Matcher(const Matcher&) = delete;
    Matcher& operator=(const Matcher&) = delete;

    bool Matches(std::string_view utf8);
    // Where the first match in `utf8` from byte `from` on starts; nothing when there is none.
    std::optional<size_t> Find(std::string_view utf8, size_t from);
    // `utf8` with every match replaced by `replacement`, in which $1 ... $99 and ${name} stand
    // for the groups and $$ for a dollar sign. Returns the number of matches replaced (0: `out`
    // unchanged), or -1 with PCRE2's reason in `error` (a group the pattern does not have).
    int Substitute(std::string_view utf8, std::string_view replacement, std::string& out,
                   std::string& error);

   private:
    // Whether PCRE2's result `rc` of a match is one; a failure other than "no match" gives the
    // pattern up.
    bool Matched(int rc);

    const FindRegex& regex_;
    pcre2_real_match_data_8* data_ = nullptr;
    // A JIT stack larger than the default, so that patterns that back-track deeply still run
    // compiled.
    pcre2_real_jit_stack_8* stack_ = nullptr;
    pcre2_real_match_context_8* context_ = nullptr;
  };

 private:
  std::shared_ptr<pcre2_real_code_8> code_;
  // PCRE2's error code of the first match that gave up, 0 while none has; shared by copies.
  std::shared_ptr<std::atomic<int>> gaveUp_;
  std::optional<PatternError> error_;
  int requiredByte_ = -1;
  size_t minLength_ = 0;
  bool caseSensitive_ = true;
  bool contextFree_ = false;
};

}  // namespace table
