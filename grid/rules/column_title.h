#pragma once

// A column's new title as the user typed it ("Set Header Text" of both programs).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace table {

struct Table;

// How many UTF-16 units of an answer survive.
inline constexpr size_t kHeaderTitleUnits = 29;

enum class TitleOutcome {
  Set,        // the column has the new title
  Unchanged,  // an empty answer: the title stays
  Refused,    // not given: a title holding the separator or a line break is written quoted
  NotHeld,    // the answer holds a character the table's code page cannot: the title stays
};

// Sets the title of column `column` (from 1, inside the table) to `answerUtf8` (the user's
// answer) cut to kHeaderTitleUnits and put into the table's code page. A title is written
// quoted where it holds the separator, a quote or a line break, so any answer is taken except
// one with a character the code page cannot hold, which would be stored as "?". Marks the
// table changed whatever the outcome, as asking for a title does. A first title that starts
// with the file's byte-order mark keeps it.
TitleOutcome SetColumnTitle(Table& t, int32_t column, std::string_view answerUtf8);

// The status text naming the first character of `answerUtf8`, as it would be stored, that
// the table's code page cannot hold; empty when it holds them all.
std::string TitleNotHeldText(const Table& t, std::string_view answerUtf8);

// What the user is told when an answer is refused, naming the separator.
std::string TitleRefusalText(const Table& t);

}  // namespace table
