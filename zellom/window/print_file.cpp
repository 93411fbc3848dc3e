/*
 * Redirects a print job to a temporary file in the target's folder, then copies the finished bytes
 * over the target on request. The constructor switches the printer's output name, Keep copies, and
 * the destructor deletes the temporary file and restores the name. Keep reads that file by its
 * name, so the painter must have ended the job first.
 */
#include "zellom/window/print_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QPrinter>
#include <cerrno>
#include <cstdlib>

#include "core/atomic_file.h"
#include "core/atomic_file_target.h"
#include "core/file_path.h"

namespace zellom {

PrintFileBeside::PrintFileBeside(QPrinter& printer)
    : printer_(printer), target_(printer.outputFileName()) {
  if (target_.isEmpty()) return;
  const std::string path = QFile::encodeName(target_).toStdString();
  std::string name = table::FolderOf(path) + table::TemporaryName(table::NameOf(path), "printing");
  const int fd = ::mkstemp(name.data());
  // temporary_ stays empty here, so Ready and Keep return false.
  if (fd < 0) return;
  ::close(fd);
  temporary_ = name;
  printer_.setOutputFileName(QFile::decodeName(temporary_.c_str()));
}

PrintFileBeside::~PrintFileBeside() {
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  if (ToFile()) printer_.setOutputFileName(target_);
}

bool PrintFileBeside::Keep() {
  if (!ToFile()) return true;
  if (temporary_.empty()) return false;
  const int from = ::open(temporary_.c_str(), O_RDONLY | O_CLOEXEC);
  if (from < 0) return false;
  const table::FileResult kept =
      table::ReplaceFile(QFile::encodeName(target_).toStdString(), [from](int fd) {
        char block[1 << 16];
        while (true) {
          const ssize_t got = ::read(from, block, sizeof block);
          if (got == 0) return true;
          if (got < 0) {
            // A read interrupted by a signal is retried; other errors fail the copy.
            if (errno == EINTR) continue;
            return false;
          }
          if (!table::WriteAll(fd, std::string_view(block, static_cast<size_t>(got)))) return false;
        }
      });
  ::close(from);
  return kept.ok;
}

}  // namespace zellom
