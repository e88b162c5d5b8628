/*
 * Builds the scene a read volume is expected to give, stretched from zero through its maximum onto
 * 0 to 255 and optionally resliced from axial to sagittal, and checks two images match pixel by
 * pixel.
 */
#include "open_test_support.h"

#include <gtest/gtest.h>

#include "imagecore/intensity.h"
#include "imagecore/slicing.h"

Scene* ReferenceMarkedScene(Scene* read, bool resliced) {
  const int m = MaximumValue3(read);
  Scene* stretched = LinearStretch3(read, 0, m, 0, 255);
  if (!resliced) return stretched;
  Scene* result = AxialToSagittal(stretched);
  // Once resliced, the stretched scene is only an intermediate, so it is freed here and the caller
  // owns the returned scene.
  DestroyScene(stretched);
  return result;
}

void ExpectSameImage(const Image* got, const Image* want) {
  // Sizes are asserted first so the pixel loop never reads past the shorter buffer.
  ASSERT_EQ(got->ncols, want->ncols);
  ASSERT_EQ(got->nrows, want->nrows);
  for (int i = 0; i < got->ncols * got->nrows; ++i) {
    ASSERT_EQ(got->data[i], want->data[i]) << "pixel " << i;
  }
}
