#pragma once

// Decoding the picture file a record value names.

#include <QImage>
#include <string>

namespace table {

struct PictureFile {
  enum class Status {
    Decoded,      // `image` holds the picture
    NotAFile,     // missing, a folder, a FIFO, a device: never opened for reading
    TooLarge,     // more pixels than the decoding limit allows
    Undecodable,  // not a picture, corrupt, truncated, or without width or height
  };
  Status status = Status::NotAFile;
  QImage image;
};

// The decoding limit, in megabytes of decoded picture.
inline constexpr int kPictureAllocationLimitMb = 256;

// Decodes the picture at `path` (bytes of the file system's names). Only a regular file is read:
// anything else is refused before a read could block on it.
PictureFile LoadPictureFile(const std::string& path);

}  // namespace table
