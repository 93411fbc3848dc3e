#pragma once

// The file New starts: an empty table file in the "files" folder of the program's new-file
// folder (ProgramPaths::NewFileFolder).

#include <string>

#include "core/file_result.h"

namespace plankwright {

// The ending New gives its file: the last four characters of `currentFile` when it names an
// existing file and they are a dot and three more (".psv"), otherwise ".csv".
std::string NewFileExtension(const std::string& currentFile);

// `folder` (ending in '/') + "files/default" + `extension` when that file is missing or
// empty, else the first of default-2, default-3, ... that is. A file that holds data is never
// chosen, so New never empties one. Empty when no name is free.
std::string FreeNewFileName(const std::string& folder, const std::string& extension);

// Creates the "files" folder when it is missing and the empty file `path` when it is
// missing; an empty file is left as it is. Says why when either cannot be made.
table::FileResult CreateEmptyFile(const std::string& path);

}  // namespace plankwright
