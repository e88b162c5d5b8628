#pragma once
// Where the stored axes of a volume point in the patient, as the closest match of each stored axis
// to left-right, posterior-anterior or inferior-superior. Coordinates of the patient follow the
// usual scanner convention: +x towards the patient's right, +y anterior, +z superior.
#include <string>

enum BodyAxis { kBodyLeftRight = 0, kBodyBackFront = 1, kBodyFootHead = 2 };

struct StoredAxisDirection {
  int body_axis;        // a BodyAxis
  bool toward_positive;  // true when the stored index grows towards right, anterior or superior
};

struct AnatomicalAxes {
  StoredAxisDirection stored[3];  // stored x, y, z
  // The largest angle, in degrees, between a stored axis and the body axis it was matched to.
  double obliquity_degrees;
};

// Matches the columns of `m` (stored axis i runs along m[0..2][i] in the patient) to the body axes:
// the assignment of the three stored axes to three different body axes that lies closest to the
// matrix, each with the sign of its direction. Returns false, leaving *out unchanged, when a
// column is zero or not finite, or two columns are parallel.
bool MatchAnatomicalAxes(const double m[3][3], AnatomicalAxes* out);

// Three letters, the direction each stored axis runs towards: "LAS" for x towards the left, y
// anterior, z superior.
std::string OrientationLetters(const AnatomicalAxes& axes);

// "axial", "coronal" or "sagittal": the plane of the stored slices (x-y planes), named by the body
// axis that the stored z runs along.
const char* StoredSlicePlane(const AnatomicalAxes& axes);
