#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace table {

// The fields of `text` between `separator`s, in order: n separators make n + 1 fields, so an
// empty text is one empty field and a text ending in a separator ends with an empty field.
// The views point into `text`.
std::vector<std::string_view> SplitFields(std::string_view text, char separator);

// The first fields of `text`, as SplitFields gives them, into `fields` without allocating: a
// field never runs on past its separator, even in the last slot. Returns how many were found
// (at most fields.size()); the slots after them are left unchanged.
size_t FirstFields(std::string_view text, char separator, std::span<std::string_view> fields);

}  // namespace table
