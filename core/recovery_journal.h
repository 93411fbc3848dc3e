#pragma once

// The recovery journal: its file format (journal_format.h), its replay onto a table
// (journal_replay.h) and its writer (journal_writer.h).

#include "journal_format.h"
#include "journal_replay.h"
#include "journal_writer.h"
