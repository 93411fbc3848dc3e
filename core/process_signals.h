#pragma once

// The signals a program that writes files takes in hand, so that none of them ends it before
// its edits are safe.

namespace table {

// A write past the file-size limit (ulimit -f) fails with EFBIG, which a save reports and
// survives, instead of raising SIGXFSZ, which would end the program.
void IgnoreFileSizeSignal();

// Catches SIGTERM and SIGHUP: instead of ending the program, each writes its number into a
// pipe whose read end this returns (non-blocking, close-on-exec), for the program's event loop
// to watch and end in good order. The handler only writes one byte, which is safe in a signal
// handler. Installed once; later calls return the same descriptor. -1 when no pipe could be
// made (the signals then keep their default).
int EndRequestSignalsFd();

}  // namespace table
