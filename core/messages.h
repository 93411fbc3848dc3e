#pragma once

// Texts the core hands to the programs for the user, in one place so that the user
// interface and the tests agree.

namespace table::messages {

inline constexpr const char* kFileEmpty = "File Empty";

// "<what failed> \"<file>\": <reason>"
inline constexpr const char* kCannotOpen = "Cannot open";
inline constexpr const char* kCannotRead = "Cannot read";
inline constexpr const char* kCannotWrite = "Cannot write";
inline constexpr const char* kIsDirectory = "is a folder, not a file";
inline constexpr const char* kOutOfMemory = "not enough memory";
// "not enough memory to load <file>: it needs about <N> MB"
inline constexpr const char* kNotEnoughMemoryToLoad = "not enough memory to load";
// "<file> changed while it was being read"
inline constexpr const char* kChangedWhileRead = "changed while it was being read";
inline constexpr const char* kTooLarge = "the table has more rows or columns than a table can hold";

}  // namespace table::messages
