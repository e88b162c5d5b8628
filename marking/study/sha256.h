#pragma once
// SHA-256 of bytes in memory and of a file read in pieces, as lower-case hex: the study's sidecar
// records the hash of the volume it was marked on, so that a changed volume is noticed on resume.
#include <cstddef>
#include <cstdint>
#include <string>

class Sha256 {
 public:
  Sha256();
  // Adds `size` bytes at `data` to the message.
  void Update(const void* data, size_t size);
  // The digest of everything added, as 64 lower-case hex digits. Ends the message: call once.
  std::string FinishHex();

 private:
  void Block(const uint8_t* block);

  uint32_t state_[8];
  uint8_t pending_[64];
  size_t pending_size_ = 0;
  uint64_t total_bytes_ = 0;
};

// The hex digest of `bytes`.
std::string Sha256Hex(const std::string& bytes);

// The hex digest of the file at `path`, read a megabyte at a time. False, with *error
// "cannot read PATH: reason", when it cannot be read to its end.
bool Sha256OfFile(const std::string& path, std::string* hex, std::string* error);

// The hex digest of a volume at `path`: of the file; for a header with its image beside it
// (VolumeDataFiles), of the name and bytes of the header and then the image; for a folder (a
// series of files), of the name and bytes of each regular file directly in it, in name order, so
// that any file changed, added or removed changes it. False, with *error, when something cannot
// be read.
bool Sha256OfVolume(const std::string& path, std::string* hex, std::string* error);
