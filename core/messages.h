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
inline constexpr const char* kIsCharacterDevice = "is a character device, not a file";
inline constexpr const char* kIsBlockDevice = "is a block device, not a file";
inline constexpr const char* kIsNamedPipe = "is a named pipe (FIFO), not a file";
inline constexpr const char* kIsSocket = "is a socket, not a file";
inline constexpr const char* kIsNotAFile = "is not a regular file";
inline constexpr const char* kLinkLoop = "its symbolic links lead round in a loop";
// "<reason>; <kBackupKeptIn> \"<backup>\"" when a failed save could not put the old content back
inline constexpr const char* kBackupKeptIn = "the old content is kept in";

// "\"<file>\" is read-only"
inline constexpr const char* kIsReadOnly = "is read-only";
inline constexpr const char* kOutOfMemory = "not enough memory";
// "not enough memory to load <file>: it needs about <N> MB"
inline constexpr const char* kNotEnoughMemoryToLoad = "not enough memory to load";
// "<file> changed while it was being read"
inline constexpr const char* kChangedWhileRead = "changed while it was being read";
inline constexpr const char* kTooLarge = "the table has more rows or columns than a table can hold";

}  // namespace table::messages
