#pragma once

// The journal of a table that comes from no file (the sample): there are no file bytes to
// replay it onto, so it starts with the whole table, as records of the usual kinds that build
// it from the smallest table (UntitledBase): columns and rows inserted, every title, and one
// block of every cell. A journal file is made whole or not at all, with everything appended
// before it (JournalWriter::Create), so one that exists holds the whole of its start.

#include <span>

#include "recovery_journal.h"
#include "table.h"

namespace table {

// Appends the records that make the smallest table into `t` as it is now, in storage order.
void AppendUntitledStart(JournalWriter& writer, const Table& t);

// Makes t the table an untitled journal is replayed onto: one empty cell under one empty
// title, in `codePage`, with no file.
void MakeUntitledBase(Table& t, AnsiCodePage codePage);

// Whether `records` begin with a whole AppendUntitledStart: its block through its last slice.
bool StartsWithUntitledStart(std::span<const JournalRecord> records);

}  // namespace table
