#pragma once
// A private folder for the files one fuzz process writes, so that parallel fuzz jobs never share a
// path. Removed with its files when the process exits normally.
#include <cstddef>
#include <string>

// The folder's path (created on first use); ends the process if it cannot be created.
const std::string& ScratchDir();

// Replaces the file at `path` with `size` bytes from `data`; ends the process on failure.
void WriteWholeFile(const std::string& path, const unsigned char* data, std::size_t size);
