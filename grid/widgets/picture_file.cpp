/*
 * Opens a path, makes sure it is a regular file and decodes it, reporting each failure as a
 * status.
 */
#include "grid/widgets/picture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QImageReader>

namespace table {

PictureFile LoadPictureFile(const std::string& path) {
  PictureFile result;
  // O_NONBLOCK so that opening a FIFO cannot wait for a writer; the fstat then refuses it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return result;
  struct stat st {};
  // Checking the open descriptor, not the path, ensures that the file tested is the one read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return result;
  }
  QFile file;
  // Once this succeeds, `file` closes the descriptor at every return; until then it is closed by
  // hand.
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return result;
  }
  QImageReader reader(&file);
  reader.setAllocationLimit(kPictureAllocationLimitMb);
  const QSize size = reader.size();
  // Four bytes a pixel: 8192 by 8192 is exactly 256 MB and passes. An unknown size is left to the
  // reader's own limit.
  if (size.isValid() && static_cast<int64_t>(size.width()) * size.height() * 4 >
                            int64_t{kPictureAllocationLimitMb} * 1024 * 1024) {
    result.status = PictureFile::Status::TooLarge;
    return result;
  }
  result.image = reader.read();
  if (result.image.isNull() || result.image.width() <= 0 || result.image.height() <= 0) {
    result.image = QImage();
    result.status = PictureFile::Status::Undecodable;
    return result;
  }
  result.status = PictureFile::Status::Decoded;
  return result;
}

}  // namespace table
