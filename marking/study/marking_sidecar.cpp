/*
 * Builds, writes and reads back the sidecar of a point file. DescribeMarking fills a
 * MarkingSidecar from the marks just made, hashing the volume first. FormatSidecar turns it into
 * JSON under the member names kept at the top of this file, and ParseSidecar checks each of those
 * members in turn before copying them back. ReadSidecar and WriteSidecar join these to the sidecar
 * file named by SidecarOf; UtcNow gives saved_at its form, and SavedDate takes its date back out.
 */
#include "marking/study/marking_sidecar.h"

#include <cmath>
#include <ctime>
#include <fstream>
#include <sstream>

#include "marking/files/safe_file_write.h"
#include "marking/study/derivatives_layout.h"
#include "marking/study/dorvane_version.h"
#include "marking/study/sha256.h"
#include "marking/study/study_json.h"

namespace {

// FormatSidecar and ParseSidecar both use these names, so changing one here changes both the
// writing and the reading.
constexpr char kRater[] = "Rater";
constexpr char kSavedAt[] = "SavedAt";
constexpr char kDorvaneVersion[] = "DorvaneVersion";
constexpr char kSlices[] = "Slices";
constexpr char kRows[] = "Rows";
constexpr char kVolumeSize[] = "VolumeSize";
constexpr char kVolumeSha256[] = "VolumeSHA256";
constexpr char kProposal[] = "Proposal";
constexpr char kMirrorSimilarity[] = "MirrorSimilarity";

// The member `name` of the type wanted, or null with *error set.
const StudyJson* Member(const StudyJson& object, const char* name, StudyJson::value_t type,
                        std::string* error) {
  const auto member = object.find(name);
  // A member that is present but of the wrong type is refused like a missing one.
  if (member == object.end() || member->type() != type) {
    *error = std::string("no ") + name + " of the right kind";
    return nullptr;
  }
  return &*member;
}

// Whole and within an int, however the text wrote it ("77", "77.0", "7.7e1").
bool Whole(const StudyJson& item) {
  if (!item.is_number()) return false;
  const double number = item.get<double>();
  // 2147483648 is 2^31, so the accepted range is -2147483647 to 2147483647. "77.0" passes because
  // it truncates to itself; 77.5 fails.
  return number == std::trunc(number) && std::fabs(number) < 2147483648.0;
}

bool WholeNumbers(const StudyJson& array, const char* name, size_t count_wanted,
                  std::vector<int>* out, std::string* error) {
  // count_wanted 0 accepts any length, an empty array included.
  if (count_wanted != 0 && array.size() != count_wanted) {
    *error = std::string(name) + " must hold " + std::to_string(count_wanted) + " numbers";
    return false;
  }
  for (const StudyJson& item : array) {
    if (!Whole(item)) {
      *error = std::string(name) + " must hold whole numbers";
      return false;
    }
    out->push_back(static_cast<int>(item.get<double>()));
  }
  return true;
}

}  // namespace

std::string UtcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  // The form is 20 characters, within the 32-byte buffer; gmtime_r gives the time in UTC.
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

std::string SavedDate(const MarkingSidecar& sidecar) {
  // The first ten characters, "YYYY-MM-DD" in UtcNow's form; a shorter string is returned whole.
  return sidecar.saved_at.substr(0, 10);
}

bool DescribeMarking(const std::string& volume_path, const SliceLine* lines, int count,
                     int first_row, int last_row, const int stored_size[3],
                     const std::string& rater, bool proposal, MarkingSidecar* out,
                     std::string* error) {
  MarkingSidecar s;
  // The volume is hashed first; when it cannot be read, nothing else is filled and *out is left as
  // it was.
  if (!Sha256OfVolume(volume_path, &s.volume_sha256, error)) return false;
  s.rater = rater;
  s.saved_at = UtcNow();
  s.dorvane_version = DorvaneVersion();
  // Only each line's slice is kept, in the order given.
  for (int i = 0; i < count; ++i) s.slices.push_back(static_cast<int>(lines[i].slice));
  s.first_row = first_row;
  s.last_row = last_row;
  for (int a = 0; a < 3; ++a) s.volume_size[a] = stored_size[a];
  s.proposal = proposal;
  *out = s;
  return true;
}

std::string FormatSidecar(const MarkingSidecar& s) {
  StudyJson json = StudyJson::object();
  json[kRater] = s.rater;
  json[kSavedAt] = s.saved_at;
  json[kDorvaneVersion] = s.dorvane_version;
  json[kSlices] = s.slices;
  // The two rows go out as one two-number array, which ParseSidecar requires to hold exactly two.
  json[kRows] = {s.first_row, s.last_row};
  json[kVolumeSize] = s.volume_size;
  json[kVolumeSha256] = s.volume_sha256;
  json[kProposal] = s.proposal;
  // The similarity is written only when set, so a sidecar without one keeps the older form.
  if (s.has_similarity) json[kMirrorSimilarity] = s.similarity;
  return FormatStudyJson(json);
}

bool ParseSidecar(const std::string& text, MarkingSidecar* out, std::string* error) {
  StudyJson json;
  if (!ParseStudyJson(text, &json, error)) return false;
  if (!json.is_object()) {
    *error = "not a JSON object";
    return false;
  }
  using Type = StudyJson::value_t;
  // Each lookup runs only when the one before it succeeded, so *error names the first member, in
  // this order, that is missing or of the wrong kind.
  const StudyJson* rater = Member(json, kRater, Type::string, error);
  const StudyJson* saved_at = rater ? Member(json, kSavedAt, Type::string, error) : nullptr;
  const StudyJson* version =
      saved_at ? Member(json, kDorvaneVersion, Type::string, error) : nullptr;
  const StudyJson* slices = version ? Member(json, kSlices, Type::array, error) : nullptr;
  const StudyJson* rows = slices ? Member(json, kRows, Type::array, error) : nullptr;
  const StudyJson* size = rows ? Member(json, kVolumeSize, Type::array, error) : nullptr;
  const StudyJson* hash = size ? Member(json, kVolumeSha256, Type::string, error) : nullptr;
  const StudyJson* proposal = hash ? Member(json, kProposal, Type::boolean, error) : nullptr;
  if (proposal == nullptr) return false;

  MarkingSidecar s;
  std::vector<int> row_pair;
  std::vector<int> sizes;
  // Slices may hold any count, rows exactly 2 and the size exactly 3, all whole numbers within an
  // int.
  if (!WholeNumbers(*slices, kSlices, 0, &s.slices, error) ||
      !WholeNumbers(*rows, kRows, 2, &row_pair, error) ||
      !WholeNumbers(*size, kVolumeSize, 3, &sizes, error))
    return false;
  s.rater = rater->get<std::string>();
  s.saved_at = saved_at->get<std::string>();
  s.dorvane_version = version->get<std::string>();
  s.first_row = row_pair[0];
  s.last_row = row_pair[1];
  for (int a = 0; a < 3; ++a) s.volume_size[a] = sizes[a];
  s.volume_sha256 = hash->get<std::string>();
  s.proposal = proposal->get<bool>();
  const auto similarity = json.find(kMirrorSimilarity);
  // MirrorSimilarity is optional: when it is missing or not a number, has_similarity stays false
  // and no error is raised.
  if (similarity != json.end() && similarity->is_number()) {
    s.has_similarity = true;
    s.similarity = similarity->get<double>();
  }
  *out = s;
  return true;
}

bool ReadSidecar(const std::string& path, MarkingSidecar* out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot read " + path;
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (!ParseSidecar(text.str(), out, error)) {
    *error = path + ": " + *error;
    return false;
  }
  return true;
}

bool WriteSidecar(const std::string& point_file, const MarkingSidecar& sidecar,
                  std::string* error) {
  // The sidecar's own file name comes from the point file through SidecarOf.
  return WriteFileReplacing(SidecarOf(point_file), FormatSidecar(sidecar), error);
}
