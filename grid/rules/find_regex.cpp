#include "grid/rules/find_regex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace table {
namespace {

constexpr uint32_t kOptions = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;

std::string ErrorMessage(int code) {
  PCRE2_UCHAR buffer[256];
  const int n = pcre2_get_error_message(code, buffer, sizeof buffer);
  return n < 0 ? std::string("unknown error") : std::string(reinterpret_cast<char*>(buffer));
}

// The character of `text` (from 1) at byte `offset`: one more than the characters before it.
int64_t CharacterAt(std::string_view text, size_t offset) {
  int64_t before = 0;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++before;
  }
  return before + 1;
}

// Whether `pattern` holds nothing that looks beyond a match's ends: no ^, $, \b, \B, \A, \z,
// \Z, \G or \K outside a class, no lookaround, conditional, verb or callout. Erring towards no.
bool LooksOnlyAtItsMatch(std::string_view pattern) {
  bool inClass = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '\\') {
      if (i + 1 < pattern.size() && !inClass &&
          std::string_view("bBAzZGKQE").find(pattern[i + 1]) != std::string_view::npos)
        return false;
      ++i;
    } else if (inClass) {
      if (c == ']') inClass = false;
    } else if (c == '[') {
      inClass = true;
      if (i + 1 < pattern.size() && pattern[i + 1] == '^') ++i;
      if (i + 1 < pattern.size() && pattern[i + 1] == ']') ++i;  // a leading ] is a member
    } else if (c == '^' || c == '$') {
      return false;
    } else if (c == '(' && i + 1 < pattern.size() &&
               (pattern[i + 1] == '*' || pattern[i + 1] == '?')) {
      const std::string_view rest = pattern.substr(i + 1);
      for (const std::string_view assertion : {"?=", "?!", "?<=", "?<!", "?(", "*", "?C"}) {
        if (rest.starts_with(assertion)) return false;
      }
    }
  }
  return true;
}

// The failures of a match at PCRE2's limits, rather than of a replacement text.
bool IsLimit(int rc) {
  return rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT ||
         rc == PCRE2_ERROR_HEAPLIMIT || rc == PCRE2_ERROR_JIT_STACKLIMIT;
}

pcre2_code* Compile(std::string_view pattern, uint32_t options, int& error, size_t& offset,
                    pcre2_compile_context* context = nullptr) {
  return pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options,
                       &error, &offset, context);
}

}  // namespace

FindRegex::FindRegex(std::string_view pattern, bool caseSensitive, bool wholeWords)
    : caseSensitive_(caseSensitive) {
  const uint32_t options = kOptions | (caseSensitive ? 0 : PCRE2_CASELESS);
  int error = 0;
  size_t offset = 0;
  // The pattern as typed first, so that an error names the user's own position.
  pcre2_code* code = Compile(pattern, options, error, offset);
  if (code == nullptr) {
    error_ = PatternError{ErrorMessage(error), CharacterAt(pattern, offset)};
    return;
  }
  if (wholeWords) {
    pcre2_code_free(code);
    // \E ends a \Q the pattern may have left open, so that the end stays outside the quote.
    const std::string wrapped = "(?<!\\w)(?:" + std::string(pattern) + "\\E)(?!\\w)";
    code = Compile(wrapped, options, error, offset);
    if (code == nullptr) {
      // A pattern whose end does not close a group (a comment in extended mode): PCRE2's own
      // word test, at word boundaries.
      pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
      pcre2_set_compile_extra_options(context, PCRE2_EXTRA_MATCH_WORD);
      code = Compile(pattern, options, error, offset, context);
      pcre2_compile_context_free(context);
      if (code == nullptr) {
        error_ = PatternError{ErrorMessage(error), CharacterAt(pattern, offset)};
        return;
      }
    }
  }
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);  // without JIT the interpreter matches
  code_.reset(code, pcre2_code_free);
  gaveUp_ = std::make_shared<std::atomic<int>>(0);
  contextFree_ = !wholeWords && LooksOnlyAtItsMatch(pattern);
  uint32_t minLength = 0;
  if (pcre2_pattern_info(code, PCRE2_INFO_MINLENGTH, &minLength) == 0) minLength_ = minLength;

  uint32_t type = 0;
  uint32_t unit = 0;
  if (pcre2_pattern_info(code, PCRE2_INFO_LASTCODETYPE, &type) == 0 && type == 1 &&
      pcre2_pattern_info(code, PCRE2_INFO_LASTCODEUNIT, &unit) == 0 && unit < 0x80) {
    requiredByte_ = static_cast<int>(unit);
  } else if (pcre2_pattern_info(code, PCRE2_INFO_FIRSTCODETYPE, &type) == 0 && type == 1 &&
             pcre2_pattern_info(code, PCRE2_INFO_FIRSTCODEUNIT, &unit) == 0 && unit < 0x80) {
    requiredByte_ = static_cast<int>(unit);
  }
}

std::string FindRegex::GaveUpReason() const {
  return GaveUp() ? ErrorMessage(gaveUp_->load()) : std::string();
}

FindRegex::Matcher::Matcher(const FindRegex& regex) : regex_(regex) {
  if (!regex.Ok()) return;
  data_ = pcre2_match_data_create_from_pattern(regex.code_.get(), nullptr);
  context_ = pcre2_match_context_create(nullptr);
  stack_ = pcre2_jit_stack_create(32 * 1024, 8 * 1024 * 1024, nullptr);
  if (context_ != nullptr && stack_ != nullptr) pcre2_jit_stack_assign(context_, nullptr, stack_);
}

FindRegex::Matcher::~Matcher() {
  pcre2_match_data_free(data_);
  pcre2_match_context_free(context_);
  pcre2_jit_stack_free(stack_);
}

bool FindRegex::Matcher::Matched(int rc) {
  if (rc >= 0) return true;
  if (rc != PCRE2_ERROR_NOMATCH) {
    int none = 0;
    (void)regex_.gaveUp_->compare_exchange_strong(none, rc);
  }
  return false;
}

bool FindRegex::Matcher::Matches(std::string_view utf8) {
  if (data_ == nullptr || regex_.GaveUp()) return false;
  return Matched(pcre2_match(regex_.code_.get(), reinterpret_cast<PCRE2_SPTR>(utf8.data()),
                             utf8.size(), 0, 0, data_, context_));
}

std::optional<size_t> FindRegex::Matcher::Find(std::string_view utf8, size_t from) {
  if (data_ == nullptr || regex_.GaveUp()) return std::nullopt;
  if (!Matched(pcre2_match(regex_.code_.get(), reinterpret_cast<PCRE2_SPTR>(utf8.data()),
                           utf8.size(), from, 0, data_, context_)))
    return std::nullopt;
  return pcre2_get_ovector_pointer(data_)[0];
}

int FindRegex::Matcher::Substitute(std::string_view utf8, std::string_view replacement,
                                   std::string& out, std::string& error) {
  if (data_ == nullptr) return 0;
  if (regex_.GaveUp()) {
    error = regex_.GaveUpReason();
    return -1;
  }
  const auto subject = reinterpret_cast<PCRE2_SPTR>(utf8.data());
  const auto with = reinterpret_cast<PCRE2_SPTR>(replacement.data());
  // A group that took no part in the match stands for nothing, as in most replace dialogs.
  constexpr uint32_t kSubstitute =
      PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH | PCRE2_SUBSTITUTE_UNSET_EMPTY;
  out.resize(utf8.size() + replacement.size() + 64);
  for (int attempt = 0; attempt < 2; ++attempt) {
    PCRE2_SIZE length = out.size();
    const int n = pcre2_substitute(regex_.code_.get(), subject, utf8.size(), 0, kSubstitute, data_,
                                   context_, with, replacement.size(),
                                   reinterpret_cast<PCRE2_UCHAR*>(out.data()), &length);
    if (n >= 0) {
      out.resize(length);
      return n;
    }
    if (n != PCRE2_ERROR_NOMEMORY) {
      // The matching's own failures give the pattern up; the replacement's (a group the
      // pattern lacks) are the replacement's.
      if (IsLimit(n)) (void)Matched(n);
      error = ErrorMessage(n);
      return -1;
    }
    out.resize(length);  // the length it needs, with the end's zero
  }
  error = ErrorMessage(PCRE2_ERROR_NOMEMORY);
  return -1;
}

}  // namespace table
