#pragma once
// The whole-volume chain that the open replaced, as the reference the tests compare with.
#include "imagecore/scene.h"

// The volume as marking saw it: `read` stretched from 0..MaximumValue3 onto 0..255 by
// LinearStretch3 and, when `resliced`, re-sliced by AxialToSagittal. New scene owned by the
// caller; `read` is left unchanged apart from its max_value.
Scene* ReferenceMarkedScene(Scene* read, bool resliced);

// Fails the test unless both images have the same size and pixels.
void ExpectSameImage(const Image* got, const Image* want);
