// Builds asset archives: the packing half of the archive tool, kept here so that tests and the
// benchmark pack exactly as the tool does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive_codec.h"
#include "archive/archive_format.h"

namespace archive {

struct SourceEntry {
  std::string name;  // as given; stored packed (upper-cased)
  bool folder = false;
  std::vector<uint8_t> data;
  std::vector<SourceEntry> children;  // folders only
};

struct PackOptions {
  bool compress = true;
  CompressOptions codec;
};

// Reads `directory` into a tree, each folder's entries sorted by name so that the same input
// always packs to the same bytes.
bool ReadSourceTree(const std::string& directory, SourceEntry& root, std::string& error);

// The archive for `root` (a folder), scrambled with `key`. Entries are compressed where that
// makes them smaller, and stored as they are otherwise.
bool BuildArchive(const SourceEntry& root, const WorkingKey& key, const PackOptions& options,
                  std::vector<uint8_t>& archiveBytes, std::string& error);

// ReadSourceTree, BuildArchive and writing the file.
bool PackDirectory(const std::string& directory, const std::string& archivePath,
                   const WorkingKey& key, const PackOptions& options, std::string& error);

}  // namespace archive
