#pragma once
// The voxel values of a NIfTI volume turned into the image core's int voxels.
//
// One rule for every data type: the stored value v, scaled to slope * v + inter when the slope is
// set (non-zero and finite), is kept exactly when every value of the volume is a whole number that
// fits an int. Otherwise (fractions, as in a float volume of values between 0 and 1, or a range
// beyond int) the volume's range [low, high] of finite values is mapped linearly onto
// 0..kMappedMaximum: v becomes round((v - low) * kMappedMaximum / (high - low)), so low gives 0 and
// high kMappedMaximum, and the contrast between any two values is kept. Not-a-number and -infinity
// give 0, +infinity kMappedMaximum; a volume with one value only gives 0 everywhere.
#include <cstddef>

constexpr int kMappedMaximum = 32767;

struct ValueMapping {
  bool exact;         // true when the values were kept as they are
  double low, high;   // the range mapped onto 0..kMappedMaximum when not exact
};

// True for the data types ConvertNiftiValues reads: signed and unsigned 8, 16, 32 and 64-bit
// integers, 32 and 64-bit floats.
bool IsConvertibleNiftiType(int datatype);

// Converts the n values at `data` (of NIfTI `datatype`, in this machine's byte order) into
// out[0..n-1] by the rule above and returns how. `datatype` must pass IsConvertibleNiftiType.
ValueMapping ConvertNiftiValues(int datatype, const void* data, size_t n, double slope,
                                double inter, int* out);
