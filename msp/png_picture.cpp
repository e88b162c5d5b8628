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

namespace {

// libpng's write callback: appends to the string it was given.
void AppendEncoded(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void NoFlush(png_structp) {}

// `picture` encoded as PNG into *encoded; false, with *reason, when libpng fails. Deflated at
// zlib's fastest level after the "sub" filter: a report writes thousands of pictures, and the
// default level cost it more than reading the volumes, for files barely smaller.
bool EncodePng(const RgbPicture& picture, std::string* encoded, std::string* reason) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    *reason = "out of memory";
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    *reason = "the PNG library refused the picture";
    return false;
  }
  png_set_write_fn(png, encoded, AppendEncoded, NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
               static_cast<png_uint_32>(picture.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_set_compression_level(png, 1);
  png_write_info(png, info);
  for (int y = 0; y < picture.height; ++y) {
    png_write_row(png, &picture.rgb[static_cast<size_t>(y) * picture.width * 3]);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePngPicture(const std::string& path, const RgbPicture& picture, std::string* error) {
  std::string encoded, reason;
  if (!EncodePng(picture, &encoded, &reason)) {
    *error = "Cannot write " + path + ": " + reason;
    return false;
  }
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
