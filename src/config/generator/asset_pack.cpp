// Build-time tool: turns the page's distribution folder into a C++ source holding the
// asset table. Every file becomes one Brotli stream keyed by its path with a leading "/";
// every script's SHA-256 goes to the digest list that completes the documents' policy.
//
//   asset_pack <dist folder> <output .cpp>
//
// Exits non-zero with a message when the folder is missing, holds no "index.html", or a
// file cannot be read, compressed or written.

#include <brotli/encode.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Entry {
  std::string key;
  std::vector<std::uint8_t> compressed;
};

std::string read_file(const fs::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) throw std::runtime_error("cannot read " + path.string());
  std::string bytes;
  std::array<char, 65536> buffer{};
  std::size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) bytes.append(buffer.data(), n);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) throw std::runtime_error("cannot read " + path.string());
  return bytes;
}

std::vector<std::uint8_t> compress(const std::string& bytes) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(bytes.size()) + 64);
  std::size_t size = out.size();
  if (BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                            reinterpret_cast<const std::uint8_t*>(bytes.data()), &size, out.data()) == BROTLI_FALSE) {
    throw std::runtime_error("brotli compression failed");
  }
  out.resize(size);
  return out;
}

std::array<std::uint8_t, 32> sha256(const std::string& bytes) {
  std::array<std::uint8_t, 32> digest{};
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1 || size != 32) {
    throw std::runtime_error("sha256 failed");
  }
  return digest;
}

void write_bytes(std::ostream& out, const std::uint8_t* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    out << static_cast<unsigned>(data[i]) << (i + 1 < size ? "," : "");
    if (i % 32 == 31) out << '\n';
  }
}

// Keys go into C++ string literals: refuse anything that would need escaping.
void check_key(const std::string& key) {
  for (char c : key) {
    if (static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\' || static_cast<unsigned char>(c) >= 0x7f) {
      throw std::runtime_error("unsupported file name: " + key);
    }
  }
}

int pack(const fs::path& dist, const fs::path& output) {
  if (!fs::is_regular_file(dist / "index.html")) throw std::runtime_error("no index.html in " + dist.string());
  std::vector<fs::path> files;
  for (const auto& item : fs::recursive_directory_iterator(dist)) {
    if (item.is_regular_file()) files.push_back(item.path());
  }
  std::sort(files.begin(), files.end());

  std::vector<Entry> entries;
  std::vector<std::array<std::uint8_t, 32>> script_digests;
  for (const auto& file : files) {
    std::string key(1, '/');
    key.append(fs::relative(file, dist).generic_string());
    check_key(key);
    const std::string bytes = read_file(file);
    if (file.extension() == ".js") script_digests.push_back(sha256(bytes));
    entries.push_back({std::move(key), compress(bytes)});
  }

  std::ostringstream out;
  out << "// Made by asset_pack from the page's distribution folder; do not edit.\n"
         "#include \"config/asset_table.hpp\"\n\nnamespace orvane::config {\nnamespace {\n\n";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    out << "// " << entries[i].key << "\nconstexpr std::uint8_t asset_" << i << "[] = {\n";
    write_bytes(out, entries[i].compressed.data(), entries[i].compressed.size());
    out << "};\n\n";
  }
  out << "constexpr Asset assets[] = {\n";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    out << "    {\"" << entries[i].key << "\", asset_" << i << "},\n";
  }
  out << "};\n\n";
  if (script_digests.empty()) {
    out << "const AssetTable table{assets, {}};\n";
  } else {
    out << "constexpr common::Sha256 script_digests[] = {\n";
    for (const auto& digest : script_digests) {
      out << "    {";
      write_bytes(out, digest.data(), digest.size());
      out << "},\n";
    }
    out << "};\n\nconst AssetTable table{assets, script_digests};\n";
  }
  out << "\n}  // namespace\n\nconst AssetTable& embedded_asset_table() { return table; }\n\n}  // namespace orvane::config\n";

  const fs::path temporary = output.string() + ".tmp";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file << out.str();
    if (!file) throw std::runtime_error("cannot write " + temporary.string());
  }
  fs::rename(temporary, output);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: asset_pack <dist folder> <output .cpp>\n", stderr);
    return 2;
  }
  try {
    return pack(argv[1], argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "asset_pack: %s\n", e.what());
    return 1;
  }
}
