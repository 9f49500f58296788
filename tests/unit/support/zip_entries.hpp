/*
 * Opens an archive read-only with libzip and copies its entries into plain structs that stay
 * usable once the archive is closed.
 */
#pragma once
// The entries of a finished support archive, read back with the zip reader.

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <string>
#include <vector>

namespace orvane::support {

struct ZipEntry {
  std::string name;
  std::string text;
  zip_uint32_t attributes = 0;
  zip_uint8_t opsys = 0;
  zip_uint16_t method = 0;
};

inline std::vector<ZipEntry> read_zip(const std::filesystem::path& path) {
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
  EXPECT_NE(archive, nullptr) << code;
  std::vector<ZipEntry> entries;
  // EXPECT_NE records a failure but does not stop, so a null archive has to leave here.
  if (archive == nullptr) return entries;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t stat;
    zip_stat_index(archive, index, 0, &stat);
    // The text gets its full uncompressed size first, because zip_fread writes straight into it.
    ZipEntry entry{stat.name, std::string(stat.size, '\0'), 0, 0, stat.comp_method};
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    EXPECT_EQ(zip_fread(file, entry.text.data(), entry.text.size()), static_cast<zip_int64_t>(stat.size));
    zip_fclose(file);
    zip_file_get_external_attributes(archive, index, 0, &entry.opsys, &entry.attributes);
    entries.push_back(std::move(entry));
  }
  // Closes the archive without writing anything back.
  zip_discard(archive);
  return entries;
}

}  // namespace orvane::support
