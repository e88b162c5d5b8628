#pragma once
// Replacing a file so that a failure never leaves it truncated or half old.
#include <string>

// Writes `content` to `path`: into a new file in the same folder, flushed to disk and closed,
// then renamed over `path`. The new file gets the permissions of an ordinary new file (0666
// minus the umask). Returns true on success. On failure returns false with *error set to
// "Cannot write <path>: <system reason>"; any file already at `path` is left untouched and no
// temporary file stays behind.
bool WriteFileReplacing(const std::string& path, const std::string& content, std::string* error);
