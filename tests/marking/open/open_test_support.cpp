/*
 * Builds the reference that the open tests compare with and compares two images pixel by pixel.
 * The sizes are checked first, so the pixel comparison never reads past either buffer.
 */
#include "tests/marking/open/open_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "imagecore/intensity.h"
#include "imagecore/slicing.h"

Scene* ReferenceMarkedScene(Scene* read, bool resliced) {
  const int m = MaximumValue3(read);
  // Maps 0..m linearly onto 0..255, where m is the largest voxel of `read`.
  Scene* stretched = LinearStretch3(read, 0, m, 0, 255);
  if (!resliced) return stretched;
  Scene* result = AxialToSagittal(stretched);
  // Once the volume is re-sliced, the stretched scene is only an intermediate, so it is freed here
  // and the caller owns just the re-sliced one.
  DestroyScene(stretched);
  return result;
}

void ExpectSameImage(const Image* got, const Image* want) {
  // ASSERT returns from the function on a size mismatch, so std::mismatch below walks only the n
  // pixels that both images hold.
  ASSERT_EQ(got->ncols, want->ncols);
  ASSERT_EQ(got->nrows, want->nrows);
  const int n = got->ncols * got->nrows;
  // One comparison of the whole; the first differing pixel is named only on a mismatch.
  const auto mismatch = std::mismatch(got->data, got->data + n, want->data);
  if (mismatch.first != got->data + n) {
    FAIL() << "pixel " << (mismatch.first - got->data) << ": " << *mismatch.first << " instead of "
           << *mismatch.second;
  }
}
