#include "marking/study/sha256.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "import/volume_kind.h"

namespace {

// One message's digest, fed in pieces. The library fails only without memory; a failure is kept
// and said when the digest is asked for.
class Sha256Digest {
 public:
  Sha256Digest() : context_(EVP_MD_CTX_new()) {
    ok_ = context_ != nullptr && EVP_DigestInit_ex(context_, EVP_sha256(), nullptr) == 1;
  }
  ~Sha256Digest() { EVP_MD_CTX_free(context_); }
  Sha256Digest(const Sha256Digest&) = delete;
  Sha256Digest& operator=(const Sha256Digest&) = delete;

  void Add(const void* data, size_t size) {
    ok_ = ok_ && EVP_DigestUpdate(context_, data, size) == 1;
  }

  // The digest of everything added as 64 lower-case hex digits, or "" when the library failed.
  // Ends the message: call once.
  std::string FinishHex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned size = 0;
    if (!ok_ || EVP_DigestFinal_ex(context_, digest, &size) != 1) return "";
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned i = 0; i < size; ++i) {
      hex += kHex[digest[i] >> 4];
      hex += kHex[digest[i] & 0xf];
    }
    return hex;
  }

 private:
  EVP_MD_CTX* context_;
  bool ok_ = false;
};

// *hex = the digest, or false with *error when the library could not make it.
bool Finish(Sha256Digest* digest, const std::string& path, std::string* hex, std::string* error) {
  *hex = digest->FinishHex();
  if (hex->empty()) *error = "cannot compute the SHA-256 of " + path;
  return !hex->empty();
}

// Adds the bytes of the file at `path` to `digest`, a megabyte at a time.
bool HashFileInto(const std::string& path, Sha256Digest* digest, std::string* error) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    *error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  std::vector<char> piece(1 << 20);
  size_t got = 0;
  while ((got = std::fread(piece.data(), 1, piece.size(), file)) > 0)
    digest->Add(piece.data(), got);
  const bool failed = std::ferror(file) != 0;
  const int reason = errno;
  std::fclose(file);
  if (failed) *error = "cannot read " + path + ": " + std::strerror(reason);
  return !failed;
}

// The name (with its terminating zero) and bytes of each file in turn.
bool Sha256OfFiles(const std::string& volume, const std::vector<std::filesystem::path>& files,
                   std::string* hex, std::string* error) {
  Sha256Digest digest;
  for (const std::filesystem::path& file : files) {
    const std::string name = file.filename().string();
    digest.Add(name.c_str(), name.size() + 1);
    if (!HashFileInto(file.string(), &digest, error)) return false;
  }
  return Finish(&digest, volume, hex, error);
}

}  // namespace

std::string Sha256Hex(const std::string& bytes) {
  Sha256Digest digest;
  digest.Add(bytes.data(), bytes.size());
  return digest.FinishHex();
}

bool Sha256OfFile(const std::string& path, std::string* hex, std::string* error) {
  Sha256Digest digest;
  return HashFileInto(path, &digest, error) && Finish(&digest, path, hex, error);
}

bool Sha256OfVolume(const std::string& path, std::string* hex, std::string* error) {
  std::error_code failure;
  std::vector<std::filesystem::path> files;
  if (!std::filesystem::is_directory(path, failure)) {
    const std::vector<std::string> data_files = VolumeDataFiles(path);
    if (data_files.size() == 1) return Sha256OfFile(path, hex, error);
    // A header and its image: the voxels lie in the image, so both are hashed, as a folder's
    // files are.
    files.assign(data_files.begin(), data_files.end());
    return Sha256OfFiles(path, files, hex, error);
  }
  for (std::filesystem::directory_iterator it(path, failure), end; !failure && it != end;
       it.increment(failure)) {
    if (it->is_regular_file(failure)) files.push_back(it->path());
  }
  if (failure) {
    *error = "cannot read " + path + ": " + failure.message();
    return false;
  }
  std::sort(files.begin(), files.end());
  return Sha256OfFiles(path, files, hex, error);
}
