#include "marking/study/marking_sidecar.h"

#include <cmath>
#include <ctime>
#include <fstream>
#include <sstream>

#include "marking/files/safe_file_write.h"
#include "marking/study/derivatives_layout.h"
#include "marking/study/dorvane_version.h"
#include "marking/study/json_value.h"
#include "marking/study/sha256.h"

namespace {

constexpr char kRater[] = "Rater";
constexpr char kSavedAt[] = "SavedAt";
constexpr char kDorvaneVersion[] = "DorvaneVersion";
constexpr char kSlices[] = "Slices";
constexpr char kRows[] = "Rows";
constexpr char kVolumeSize[] = "VolumeSize";
constexpr char kVolumeSha256[] = "VolumeSHA256";
constexpr char kProposal[] = "Proposal";
constexpr char kMirrorSimilarity[] = "MirrorSimilarity";

JsonValue Integers(const int* values, size_t count) {
  std::vector<JsonValue> items;
  for (size_t i = 0; i < count; ++i) items.push_back(JsonValue::Number(values[i]));
  return JsonValue::Array(std::move(items));
}

bool Whole(const JsonValue& v) {
  return v.kind == JsonValue::Kind::kNumber && v.number == std::trunc(v.number) &&
         std::fabs(v.number) < 2147483648.0;
}

// The member `name` of the kind wanted, or null with *error set.
const JsonValue* Member(const JsonValue& object, const char* name, JsonValue::Kind kind,
                        std::string* error) {
  const JsonValue* v = object.Find(name);
  if (v == nullptr || v->kind != kind) {
    *error = std::string("no ") + name + " of the right kind";
    return nullptr;
  }
  return v;
}

bool WholeNumbers(const JsonValue& array, const char* name, size_t count_wanted,
                  std::vector<int>* out, std::string* error) {
  if (count_wanted != 0 && array.items.size() != count_wanted) {
    *error = std::string(name) + " must hold " + std::to_string(count_wanted) + " numbers";
    return false;
  }
  for (const JsonValue& item : array.items) {
    if (!Whole(item)) {
      *error = std::string(name) + " must hold whole numbers";
      return false;
    }
    out->push_back(static_cast<int>(item.number));
  }
  return true;
}

}  // namespace

std::string UtcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

std::string SavedDate(const MarkingSidecar& sidecar) {
  return sidecar.saved_at.substr(0, 10);
}

bool DescribeMarking(const std::string& volume_path, const SliceLine* lines, int count,
                     int first_row, int last_row, const int stored_size[3],
                     const std::string& rater, bool proposal, MarkingSidecar* out,
                     std::string* error) {
  MarkingSidecar s;
  if (!Sha256OfVolume(volume_path, &s.volume_sha256, error)) return false;
  s.rater = rater;
  s.saved_at = UtcNow();
  s.dorvane_version = DorvaneVersion();
  for (int i = 0; i < count; ++i) s.slices.push_back(static_cast<int>(lines[i].slice));
  s.first_row = first_row;
  s.last_row = last_row;
  for (int a = 0; a < 3; ++a) s.volume_size[a] = stored_size[a];
  s.proposal = proposal;
  *out = s;
  return true;
}

std::string FormatSidecar(const MarkingSidecar& s) {
  const int rows[2] = {s.first_row, s.last_row};
  JsonValue json = JsonValue::Object();
  json.Add(kRater, JsonValue::String(s.rater))
      .Add(kSavedAt, JsonValue::String(s.saved_at))
      .Add(kDorvaneVersion, JsonValue::String(s.dorvane_version))
      .Add(kSlices, Integers(s.slices.data(), s.slices.size()))
      .Add(kRows, Integers(rows, 2))
      .Add(kVolumeSize, Integers(s.volume_size, 3))
      .Add(kVolumeSha256, JsonValue::String(s.volume_sha256))
      .Add(kProposal, JsonValue::Bool(s.proposal));
  if (s.has_similarity) json.Add(kMirrorSimilarity, JsonValue::Number(s.similarity));
  return FormatJson(json);
}

bool ParseSidecar(const std::string& text, MarkingSidecar* out, std::string* error) {
  JsonValue json;
  if (!ParseJson(text, &json, error)) return false;
  if (json.kind != JsonValue::Kind::kObject) {
    *error = "not a JSON object";
    return false;
  }
  using Kind = JsonValue::Kind;
  const JsonValue* rater = Member(json, kRater, Kind::kString, error);
  const JsonValue* saved_at = rater ? Member(json, kSavedAt, Kind::kString, error) : nullptr;
  const JsonValue* version =
      saved_at ? Member(json, kDorvaneVersion, Kind::kString, error) : nullptr;
  const JsonValue* slices = version ? Member(json, kSlices, Kind::kArray, error) : nullptr;
  const JsonValue* rows = slices ? Member(json, kRows, Kind::kArray, error) : nullptr;
  const JsonValue* size = rows ? Member(json, kVolumeSize, Kind::kArray, error) : nullptr;
  const JsonValue* hash = size ? Member(json, kVolumeSha256, Kind::kString, error) : nullptr;
  const JsonValue* proposal = hash ? Member(json, kProposal, Kind::kBool, error) : nullptr;
  if (proposal == nullptr) return false;

  MarkingSidecar s;
  std::vector<int> row_pair;
  std::vector<int> sizes;
  if (!WholeNumbers(*slices, kSlices, 0, &s.slices, error) ||
      !WholeNumbers(*rows, kRows, 2, &row_pair, error) ||
      !WholeNumbers(*size, kVolumeSize, 3, &sizes, error))
    return false;
  s.rater = rater->text;
  s.saved_at = saved_at->text;
  s.dorvane_version = version->text;
  s.first_row = row_pair[0];
  s.last_row = row_pair[1];
  for (int a = 0; a < 3; ++a) s.volume_size[a] = sizes[a];
  s.volume_sha256 = hash->text;
  s.proposal = proposal->boolean;
  const JsonValue* similarity = json.Find(kMirrorSimilarity);
  if (similarity != nullptr && similarity->kind == Kind::kNumber) {
    s.has_similarity = true;
    s.similarity = similarity->number;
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
  return WriteFileReplacing(SidecarOf(point_file), FormatSidecar(sidecar), error);
}
