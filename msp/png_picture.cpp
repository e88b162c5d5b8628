#include "msp/png_picture.h"

#include <png.h>

#include <cstring>

#include "marking/files/safe_file_write.h"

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
  return WriteFileReplacing(path, encoded, error);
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
