#pragma once
// SHA-256 of bytes in memory, of a file and of a volume, as lower-case hex, through OpenSSL's
// digest interface: the study's sidecar records the hash of the volume it was marked on, so that a
// changed volume is noticed on resume.
#include <string>

// The hex digest of `bytes`; empty only when the crypto library cannot hash at all (no memory).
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
