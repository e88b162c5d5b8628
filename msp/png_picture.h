#pragma once
// Pictures as PNG files, through libpng: 8-bit RGB, put in place whole (the old file or the new,
// never a torn one), though not flushed to disk as marks are: a picture can be drawn again.
#include <string>

#include "msp/rgb_picture.h"

// Writes `picture` (at least 1 x 1) to `path` as an 8-bit RGB PNG, from a new file beside it
// renamed into place; nothing of it stays behind on failure.
// False, with *error ("Cannot write PATH: reason"), when it cannot be encoded or written.
bool WritePngPicture(const std::string& path, const RgbPicture& picture, std::string* error);

// Reads the PNG at `path` as 8-bit RGB (any PNG: grey, palette, alpha composed on black).
// False, with *error naming the file, when it is no PNG libpng can read.
bool ReadPngPicture(const std::string& path, RgbPicture* picture, std::string* error);
