#pragma once

// A print job to a file is written beside the file under a temporary name and takes its place
// only once the job is complete: a job that is stopped or fails leaves no half-written file,
// and a file of that name as it was.

#include <QString>
#include <string>

class QPrinter;

namespace zellom {

class PrintFileBeside {
 public:
  // Points `printer`, when it prints to a file, at a new temporary file beside that file.
  explicit PrintFileBeside(QPrinter& printer);
  // Removes the temporary file, and gives the printer back its file name.
  ~PrintFileBeside();
  PrintFileBeside(const PrintFileBeside&) = delete;
  PrintFileBeside& operator=(const PrintFileBeside&) = delete;

  // Whether the job goes to a file rather than to a printer.
  bool ToFile() const { return !target_.isEmpty(); }
  // False when the temporary file could not be made: nothing can be printed to the file.
  bool Ready() const { return !ToFile() || !temporary_.empty(); }
  // The complete job takes the file's place (core/atomic_file.h, the file's permissions kept).
  [[nodiscard]] bool Keep();

 private:
  QPrinter& printer_;
  QString target_;
  std::string temporary_;
};

}  // namespace zellom
