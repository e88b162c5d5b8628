#include "imagecore/scn_file.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "imagecore/byte_order.h"
#include "imagecore/error.h"
#include "imagecore/intensity.h"
#include "imagecore/regular_file.h"

namespace {

void SkipWhitespace(FILE* fp) {
  int c;
  do {
    c = std::fgetc(fp);
  } while (c != EOF && std::isspace(c));
  if (c != EOF) std::ungetc(c, fp);
}

// Reads one whitespace-delimited word, keeping at most capacity-1 characters. Returns false if the
// word was longer (the rest of it is left unread).
bool ReadWord(FILE* fp, char* word, size_t capacity) {
  SkipWhitespace(fp);
  size_t length = 0;
  int c;
  while ((c = std::fgetc(fp)) != EOF && !std::isspace(c)) {
    if (length + 1 == capacity) {
      word[length] = '\0';
      return false;
    }
    word[length++] = static_cast<char>(c);
  }
  if (c != EOF) std::ungetc(c, fp);
  word[length] = '\0';
  return true;
}

// Reads an optionally signed decimal integer, stopping at the first byte that is not a digit
// (left unread). Fails on no digits or a value outside int.
bool ReadInt(FILE* fp, int* value) {
  SkipWhitespace(fp);
  int c = std::fgetc(fp);
  const bool negative = c == '-';
  if (c == '-' || c == '+') c = std::fgetc(fp);
  if (c == EOF || !std::isdigit(c)) return false;
  int64_t magnitude = 0;
  for (; c != EOF && std::isdigit(c); c = std::fgetc(fp)) {
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > int64_t{INT32_MAX} + 1) return false;
  }
  if (c != EOF) std::ungetc(c, fp);
  const int64_t signed_value = negative ? -magnitude : magnitude;
  if (signed_value > INT32_MAX) return false;
  *value = static_cast<int>(signed_value);
  return true;
}

bool ReadFloat(FILE* fp, float* value) {
  char word[256];  // far longer than any real number; a longer word is refused
  if (!ReadWord(fp, word, sizeof word) || word[0] == '\0') return false;
  char* end = nullptr;
  *value = std::strtof(word, &end);
  return *end == '\0';
}

// Parses everything after the magic word, leaving the stream at the first data byte. Every
// number is checked before the caller allocates anything from it.
ReadStatus ReadHeaderNumbers(FILE* fp, SceneHeader* h) {
  const char* failure = nullptr;
  if (!ReadInt(fp, &h->xsize) || !ReadInt(fp, &h->ysize) || !ReadInt(fp, &h->zsize) ||
      h->xsize < 1 || h->ysize < 1 || h->zsize < 1) {
    failure = "Invalid dimensions in SCN header";
  } else if (!ElementCountFits(h->xsize, h->ysize, h->zsize)) {
    failure = "Too many voxels in SCN header";
  } else if (!ReadFloat(fp, &h->dx) || !ReadFloat(fp, &h->dy) || !ReadFloat(fp, &h->dz)) {
    failure = "Invalid voxel sizes in SCN header";
  } else if (!ReadInt(fp, &h->depth)) {
    failure = "Invalid bit depth in SCN header";
  }
  if (failure != nullptr) return ErrorStatus(failure, "ReadScene");
  std::fgetc(fp);  // the separator after the depth, whatever byte it is
  h->data_offset = std::ftell(fp);
  return ReadStatus::Ok();
}

// Opens `path` and reads its header, leaving *fp at the first data byte. On failure *fp is null
// and nothing is left open.
ReadStatus OpenAndReadHeader(const char* path, FILE** fp, SceneHeader* header) {
  *fp = nullptr;
  FILE* stream = nullptr;
  switch (OpenInputFile(path, &stream)) {
    case InputOpen::kOpened:
      break;
    case InputOpen::kCannotOpen:
      return CannotOpenStatus(path);
    case InputOpen::kSpecial:
      return ErrorStatus("Not a regular file", "ReadScene");
  }
  // Longer than the magic, so that a word that merely starts with it still fails the test.
  char magic[16];
  ReadStatus status;
  if (!ReadWord(stream, magic, sizeof magic) || std::strcmp(magic, "SCN") != 0) {
    status = ReadStatus::Failed(-1, "Input scene must be SCN");
  } else {
    status = ReadHeaderNumbers(stream, header);
  }
  if (!status.ok()) {
    std::fclose(stream);
    return status;
  }
  *fp = stream;
  return status;
}

ReadStatus ReadSamples8(FILE* fp, int* voxels, int n) {
  unsigned char* samples = nullptr;
  const ReadStatus status = TryAllocUCharArray(n, &samples);
  if (!status.ok()) return status;
  const size_t got = std::fread(samples, 1, static_cast<size_t>(n), fp);
  // Voxels beyond a short file keep the scene's zeros.
  for (size_t i = 0; i < got; ++i) voxels[i] = samples[i];
  std::free(samples);
  return status;
}

ReadStatus ReadSamples16(FILE* fp, int* voxels, int n) {
  unsigned short* samples = nullptr;
  const ReadStatus status = TryAllocUShortArray(n, &samples);
  if (!status.ok()) return status;
  const size_t got = std::fread(samples, 2, static_cast<size_t>(n), fp);
  if (kHostIsBigEndian) {
    for (size_t i = 0; i < got; ++i) samples[i] = SwapBytes16(samples[i]);
  }
  for (size_t i = 0; i < got; ++i) voxels[i] = samples[i];
  std::free(samples);
  return status;
}

void ReadSamples32(FILE* fp, int* voxels, int n) {
  const size_t got = std::fread(voxels, 4, static_cast<size_t>(n), fp);
  // fread may have stored the bytes of a final incomplete sample; that sample counts as missing.
  if (got < static_cast<size_t>(n)) voxels[got] = 0;
  if (kHostIsBigEndian) {
    for (size_t i = 0; i < got; ++i) {
      voxels[i] = static_cast<int>(SwapBytes32(static_cast<uint32_t>(voxels[i])));
    }
  }
}

[[noreturn]] void WriteFailed(FILE* fp) {
  std::fclose(fp);
  Error("Cannot write file", "WriteScene");
}

bool HasNegativeVoxel(const Scene* scene, int n) {
  bool negative = false;
  for (int i = 0; i < n; ++i) negative |= scene->data[i] < 0;
  return negative;
}

template <typename Sample>
void WriteNarrowSamples(FILE* fp, const int* voxels, int n, Sample* samples) {
  for (int i = 0; i < n; ++i) {
    Sample s = static_cast<Sample>(voxels[i]);  // the low bits of each voxel
    if (kHostIsBigEndian && sizeof(Sample) == 2) s = static_cast<Sample>(SwapBytes16(s));
    samples[i] = s;
  }
  const bool ok =
      std::fwrite(samples, sizeof(Sample), static_cast<size_t>(n), fp) == static_cast<size_t>(n);
  std::free(samples);
  if (!ok) WriteFailed(fp);
}

void WriteSamples32(FILE* fp, const int* voxels, int n) {
  if (!kHostIsBigEndian) {
    if (std::fwrite(voxels, 4, static_cast<size_t>(n), fp) != static_cast<size_t>(n)) {
      WriteFailed(fp);
    }
    return;
  }
  for (int i = 0; i < n; ++i) {
    const uint32_t s = SwapBytes32(static_cast<uint32_t>(voxels[i]));
    if (std::fwrite(&s, 4, 1, fp) != 1) WriteFailed(fp);
  }
}

}  // namespace

ReadStatus CheckSceneLength(const char* path, const SceneHeader& header) {
  struct stat info;
  if (stat(path, &info) != 0) return CannotOpenStatus(path);
  const int sample_bytes = header.depth == 8 ? 1 : header.depth == 16 ? 2 : 4;
  // The header's count fits 32 bits (checked as it was read), so this product fits 64.
  const int64_t need = static_cast<int64_t>(header.data_offset) +
                       int64_t{header.xsize} * header.ysize * header.zsize * sample_bytes;
  const int64_t have = info.st_size;
  if (have >= need) return ReadStatus::Ok();
  return ReadStatus::Failed(2, std::string(path) + " is shorter than its header says (" +
                                   std::to_string(have) + " of " + std::to_string(need) +
                                   " bytes)");
}

ReadStatus TryReadSceneHeader(const char* path, SceneHeader* header) {
  FILE* fp = nullptr;
  const ReadStatus status = OpenAndReadHeader(path, &fp, header);
  if (fp != nullptr) std::fclose(fp);
  return status;
}

ReadStatus TryReadScene(const char* path, Scene** read, SceneHeader* header_out) {
  *read = nullptr;
  FILE* fp = nullptr;
  SceneHeader header;
  ReadStatus status = OpenAndReadHeader(path, &fp, &header);
  if (!status.ok()) return status;

  Scene* scene = nullptr;
  status = TryCreateScene(header.xsize, header.ysize, header.zsize, &scene);
  if (status.ok()) {
    scene->dx = header.dx;
    scene->dy = header.dy;
    scene->dz = header.dz;
    const int n = header.xsize * header.ysize * header.zsize;
    if (header.depth == 8) {
      status = ReadSamples8(fp, scene->data, n);
    } else if (header.depth == 16) {
      status = ReadSamples16(fp, scene->data, n);
    } else {
      ReadSamples32(fp, scene->data, n);
    }
  }
  std::fclose(fp);
  if (!status.ok()) {
    DestroyScene(scene);
    return status;
  }
  MaximumValue3(scene);
  *read = scene;
  if (header_out != nullptr) *header_out = header;
  return status;
}

Scene* ReadScene(const char* path) {
  Scene* scene = nullptr;
  SceneHeader header;
  const ReadStatus status = TryReadScene(path, &scene, &header);
  if (!status.ok()) ExitWithStatus(status);
  if (header.depth != 8 && header.depth != 16) {
    Warning("32-bit data. Values may be wrong (little/big endian byte ordering)", "ReadScene");
  }
  return scene;
}

void WriteScene(Scene* scene, const char* path) {
  FILE* fp = std::fopen(path, "wb");
  if (fp == nullptr) Error("Cannot open file", "WriteScene");

  if (std::fprintf(fp, "SCN\n%d %d %d\n%f %f %f\n", scene->xsize, scene->ysize, scene->zsize,
                   scene->dx, scene->dy, scene->dz) < 0) {
    WriteFailed(fp);
  }
  const int n = scene->xsize * scene->ysize * scene->zsize;
  const int max = MaximumValue3(scene);
  // 8- and 16-bit samples are unsigned: only depth 32 gives a negative voxel back unchanged.
  int depth = max <= 255 ? 8 : max <= 65535 ? 16 : 32;
  if (depth != 32 && HasNegativeVoxel(scene, n)) depth = 32;
  if (std::fprintf(fp, "%d\n", depth) < 0) WriteFailed(fp);

  if (depth == 8) {
    WriteNarrowSamples(fp, scene->data, n, AllocUCharArray(n));
  } else if (depth == 16) {
    WriteNarrowSamples(fp, scene->data, n, AllocUShortArray(n));
  } else {
    WriteSamples32(fp, scene->data, n);
  }
  if (std::fclose(fp) != 0) Error("Cannot write file", "WriteScene");
}
