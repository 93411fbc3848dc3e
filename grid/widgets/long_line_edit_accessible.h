#pragma once

// What screen readers are told of a LongLineEdit: an editable text, as a line edit is, with its
// name, its whole text, the cursor and the selection, and edits that go in as typing does.

namespace table {

// Installs the interface's factory once; every LongLineEdit calls it.
void InstallLongLineEditAccessibility();

}  // namespace table
