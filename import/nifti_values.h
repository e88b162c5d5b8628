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
//
// Whether the values are kept or mapped depends on all of them, so a reader that goes through the
// volume block by block gathers them in a NiftiValueRange first and converts them afterwards.
#include <cstddef>

constexpr int kMappedMaximum = 32767;

struct ValueMapping {
  bool exact;         // true when the values are kept as they are
  double low, high;   // the range mapped onto 0..kMappedMaximum when not exact
};

// True for the data types the conversion reads: signed and unsigned 8, 16, 32 and 64-bit
// integers, 32 and 64-bit floats.
bool IsConvertibleNiftiType(int datatype);

// What the rule needs to know of all of a volume's values, gathered block by block.
class NiftiValueRange {
 public:
  // For values of NIfTI `datatype` (one IsConvertibleNiftiType accepts) scaled by slope and inter.
  NiftiValueRange(int datatype, double slope, double inter);

  // Takes the n values at `data`, in this machine's byte order, into the range.
  void Add(const void* data, size_t n);
  // How the values taken so far are converted.
  ValueMapping Mapping() const;
  // The largest int the conversion gives them (0 when no value was taken).
  int Largest() const;

  // True when every value taken was finite.
  bool all_finite() const { return all_finite_; }
  int datatype() const { return datatype_; }
  double slope() const { return slope_; }
  double inter() const { return inter_; }

 private:
  int datatype_;
  double slope_, inter_;
  bool whole_ints_ = true;           // every value so far a whole number within int
  double low_, high_;                // the finite values' range so far
  bool positive_infinity_ = false;   // a value of +infinity was taken
  bool all_finite_ = true;
};

// Converts the n values at `data` (as NiftiValueRange::Add takes them) into out[0..n-1] by
// `mapping`, which the range over every value of the volume gave. A value outside that range (a
// bit pattern that no voxel holds, converted for a table of every pattern) lands on the nearer end
// of 0..kMappedMaximum, or of int when the values are kept.
void ConvertNiftiValues(const NiftiValueRange& range, const ValueMapping& mapping, const void* data,
                        size_t n, int* out);

// Both steps over one block that holds the whole volume: returns how the values were converted.
ValueMapping ConvertNiftiValues(int datatype, const void* data, size_t n, double slope,
                                double inter, int* out);
