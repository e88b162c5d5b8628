/*
 * Turns volume values into counted bytes. The constructor tables the stretched byte of each value
 * up to a bounded maximum, and the writers look values up there or in a caller's table, or stretch
 * them directly. Four interleaved count tables are summed into the volume by CountsInto, or added
 * to it by AddCountsInto for a second stretch.
 */
#include "marking/open/value_stretch.h"

#include "imagecore/intensity.h"

namespace {

// Above this maximum the stretch is computed value by value instead of looked up.
constexpr int kLargestTabled = 65535;

// The byte of every value 0..255, for values already stretched.
const unsigned char* Identity() {
  static const std::vector<unsigned char> bytes = [] {
    std::vector<unsigned char> identity(256);
    for (int b = 0; b < 256; ++b) identity[b] = static_cast<unsigned char>(b);
    return identity;
  }();
  return bytes.data();
}

}  // namespace

// A negative maximum is taken as 0, and above 65535 no table is built. Example: maximum 3 fills
// five slots with the bytes of -1, 0, 1, 2 and 3.
ValueStretch::ValueStretch(int maximum) : maximum_(maximum < 0 ? 0 : maximum) {
  if (maximum_ > kLargestTabled) return;
  std::vector<int> values(static_cast<size_t>(maximum_) + 2);
  for (int v = -1; v <= maximum_; ++v) values[v + 1] = v;
  table_.resize(values.size());
  Map(values.data(), static_cast<int>(values.size()), table_.data());
}

void ValueStretch::Values16(const unsigned char* values, int n, unsigned char* out) {
  // The 16-bit values are unsigned, so the index value + 1 never reaches slot 0.
  Write([values](int i) { return Value16(values, i) + 1; }, n, table_.data(), out);
}

void ValueStretch::Ints(int* values, int n, unsigned char* out) {
  if (!table_.empty()) {
    // Negative values take slot 0, the byte of values below 0.
    Write([values](int i) { return values[i] < 0 ? 0 : values[i] + 1; }, n, table_.data(), out);
    return;
  }
  // Without a table the values are stretched in place, and each result, already 0..255, indexes
  // the identity table.
  LinearStretchValues(values, values, n, 0, maximum_, 0, 255);
  Write([values](int i) { return values[i]; }, n, Identity(), out);
}

void ValueStretch::Samples(const unsigned char* samples, int bits, int n,
                           const unsigned char* byte_of, unsigned char* out) {
  if (bits == 8) {
    Write([samples](int i) { return samples[i]; }, n, byte_of, out);
  } else {
    const auto* patterns = reinterpret_cast<const AliasedValue16*>(samples);
    Write([patterns](int i) { return patterns[i]; }, n, byte_of, out);
  }
}

void ValueStretch::Map(int* values, int n, unsigned char* out) const {
  LinearStretchValues(values, values, n, 0, maximum_, 0, 255);
  for (int i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(values[i]);
}

void ValueStretch::CountsInto(MarkedVolume* volume) const {
  for (int b = 0; b < 256; ++b) {
    // Summed in 64 bits, because the four 32-bit counts together may exceed 32 bits.
    volume->counts[b] = int64_t{counts_[0][b]} + counts_[1][b] + counts_[2][b] + counts_[3][b];
  }
}

void ValueStretch::AddCountsInto(MarkedVolume* volume) const {
  for (int b = 0; b < 256; ++b) {
    volume->counts[b] += int64_t{counts_[0][b]} + counts_[1][b] + counts_[2][b] + counts_[3][b];
  }
}
