#pragma once
// Small packages for the zip and document tests, written with stored entries.
#include <string>
#include <utility>
#include <vector>

#include "desktop/document/zip_archive.hpp"

namespace quillmark::test {

inline std::string stored_zip(const std::vector<std::pair<std::string, std::string>>& files) {
  ZipArchive a;
  for (const auto& [name, data] : files) {
    ZipEntry e;
    e.name = name;
    e.version_needed = e.version_made = 20;
    e.crc32 = crc32_of(data);
    e.compressed_size = e.uncompressed_size = static_cast<std::uint32_t>(data.size());
    e.data = data;
    a.entries.push_back(e);
  }
  return write_zip(a, {}).value();
}

}  // namespace quillmark::test
