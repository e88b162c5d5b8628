#pragma once
// A picture as red-green-blue bytes, row by row from the top, three bytes a pixel.
#include <vector>

struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;  // width * height * 3
};

struct RgbColour {
  unsigned char red, green, blue;
};

inline bool operator==(const RgbColour& a, const RgbColour& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// The colour of pixel (x, y), which must lie in the picture.
inline RgbColour PixelColour(const RgbPicture& picture, int x, int y) {
  const unsigned char* p = &picture.rgb[(static_cast<size_t>(y) * picture.width + x) * 3];
  return {p[0], p[1], p[2]};
}
