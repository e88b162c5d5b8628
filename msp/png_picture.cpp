#include "msp/png_picture.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Puts `content` in place of `path` in one rename from a new file beside it, so that a reader
// sees the old picture or the new one, and a failure leaves the old one. Unlike the marks' safe
// write, nothing is flushed to disk: a picture can always be drawn again, and a flush per
// picture would cost a report of thousands of volumes more than all its drawing. The new file
// gets an ordinary new file's permissions (0666 less the umask), for readers on a shared disk.
bool ReplaceWithPicture(const std::string& path, const std::string& content, std::string* error) {
  static std::atomic<unsigned> made{0};
  const std::string temporary =
      path + ".part-" + std::to_string(getpid()) + "-" + std::to_string(made++);
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    *error = "Cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  int failure = 0;
  for (size_t done = 0; done < content.size() && failure == 0;) {
    const ssize_t wrote = write(fd, content.data() + done, content.size() - done);
    if (wrote > 0) {
      done += static_cast<size_t>(wrote);
    } else if (wrote < 0 && errno != EINTR) {
      failure = errno;
    }
  }
  if (close(fd) != 0 && failure == 0) failure = errno;
  if (failure == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) failure = errno;
  if (failure != 0) {
    unlink(temporary.c_str());
    *error = "Cannot write " + path + ": " + std::strerror(failure);
    return false;
  }
  return true;
}

}  // namespace

bool WritePngPicture(const std::string& path, const RgbPicture& picture, std::string* error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  const png_int_32 stride = picture.width * 3;
  // Asked once for the size, then written into memory, so the file itself is replaced in one go.
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, picture.rgb.data(), stride, nullptr)) {
    *error = "Cannot write " + path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  std::string encoded(size, '\0');
  if (!png_image_write_to_memory(&image, &encoded[0], &size, 0, picture.rgb.data(), stride,
                                 nullptr)) {
    *error = "Cannot write " + path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  encoded.resize(size);
  return ReplaceWithPicture(path, encoded, error);
}

bool ReadPngPicture(const std::string& path, RgbPicture* picture, std::string* error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    *error = path + ": not a readable PNG (" + image.message + ")";
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_RGB;
  RgbPicture read;
  read.width = static_cast<int>(image.width);
  read.height = static_cast<int>(image.height);
  read.rgb.resize(PNG_IMAGE_SIZE(image));
  const png_color black = {0, 0, 0};
  if (!png_image_finish_read(&image, &black, read.rgb.data(), 0, nullptr)) {
    *error = path + ": not a readable PNG (" + image.message + ")";
    png_image_free(&image);
    return false;
  }
  *picture = std::move(read);
  return true;
}
