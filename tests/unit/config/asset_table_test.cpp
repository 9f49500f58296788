/*
 * Runs requests against a small asset table and checks which key answers them and what gets
 * served. The fixture compresses a few bodies with Brotli, builds the table from the resulting
 * buffers and adds the digest of the script's text. Tests about paths go through find_asset and
 * compare keys; tests about content go through serve_asset and compare the decompressed bytes, the
 * content type and the policy. Two tests build their own tables, one without a document and one
 * with a damaged stream, to reach the failures.
 */
#include "config/asset_table.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/csp.hpp"

namespace orvane::config {
namespace {

std::vector<std::uint8_t> brotli(const std::string& text) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
  // The encoder reads size as the room in out and overwrites it with the number of bytes written,
  // so the buffer can be cut to length only after the call.
  std::size_t size = out.size();
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                        reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data());
  out.resize(size);
  return out;
}

// A small table shaped like the page's: a document, a script, a nested document, an icon.
class AssetLookup : public ::testing::Test {
 protected:
  AssetLookup()
      : index_(brotli("<!doctype html>index")),
        script_(brotli("export {}")),
        guide_(brotli("<p>guide</p>")),
        icon_(brotli("<svg/>")),
        binary_(brotli(std::string("\x89PNG\0\x01", 6))),
        assets_{Asset{"/index.html", index_}, Asset{"/assets/main-abc12345.js", script_},
                Asset{"/guide/index.html", guide_}, Asset{"/favicon.svg", icon_}, Asset{"/bg/1.png", binary_}},
        digests_{common::sha256("export {}")},
        table_{assets_, digests_} {}

  // Folds both outcomes into one string, so a failed lookup shows its error text in the comparison
  // instead of dereferencing an empty result.
  std::string served_path(std::string_view request) {
    auto found = find_asset(table_, request);
    return found ? std::string((*found)->path) : "error: " + found.error();
  }

  // Members are initialised in the order declared here, whatever the constructor's list says. The
  // streams come before assets_, which is built from them, and table_ comes last because it takes
  // assets_ and digests_.
  std::vector<std::uint8_t> index_, script_, guide_, icon_, binary_;
  std::vector<Asset> assets_;
  std::vector<common::Sha256> digests_;
  AssetTable table_;
};

TEST_F(AssetLookup, FindsExactKeysThenFallsBackToTheDocument) {
  struct Case {
    const char* request;
    const char* served;
  };
  // The table has neither /guide nor /guide.html, so /guide is found in its third form. %66 is the
  // letter f, which makes that request the exact key /favicon.svg; %zz is not a valid escape, and
  // the request still ends at the document.
  const Case cases[] = {
      {"/favicon.svg", "/favicon.svg"},
      {"/assets/main-abc12345.js", "/assets/main-abc12345.js"},
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/index.html", "/index.html"},
      {"/index", "/index.html"},                // + ".html"
      {"/guide", "/guide/index.html"},          // + "/index.html"
      {"/guide/", "/guide/index.html"},         // one trailing "/" removed
      {"/settings", "/index.html"},             // last fallback
      {"/favicon", "/index.html"},              // no /favicon.html
      {"/FAVICON.SVG", "/index.html"},          // keys are case-sensitive
      {"/%66avicon.svg", "/favicon.svg"},       // percent-decoded
      {"/bad%zzpath", "/index.html"},
  };
  for (const auto& c : cases) EXPECT_EQ(served_path(c.request), c.served) << c.request;
}

TEST_F(AssetLookup, FailsWhenNothingMatchesEvenTheDocument) {
  // With no /index.html in the table even the last fallback misses. The error then names the
  // request without its leading slash.
  const std::vector<Asset> icons_only{Asset{"/favicon.svg", icon_}};
  const AssetTable table{icons_only, {}};
  auto found = find_asset(table, "/settings");
  ASSERT_FALSE(found);
  EXPECT_EQ(found.error(), "asset not found: settings");
}

TEST_F(AssetLookup, ServesDocumentsWithThePolicyAndOtherKindsWithout) {
  auto document = serve_asset(table_, "/", "default-src 'self'");
  ASSERT_TRUE(document);
  EXPECT_EQ(document->bytes, "<!doctype html>index");
  EXPECT_EQ(document->content_type, "text/html; charset=utf-8");
  // The configured policy has no script-src, so one is appended with 'self' and the table's
  // digest.
  EXPECT_EQ(document->security_policy, "default-src 'self'; script-src 'self' " + digest_source(digests_[0]));

  auto script = serve_asset(table_, "/assets/main-abc12345.js", "default-src 'self'");
  ASSERT_TRUE(script);
  EXPECT_EQ(script->content_type, "text/javascript; charset=utf-8");
  EXPECT_FALSE(script->security_policy.has_value());

  auto binary = serve_asset(table_, "/bg/1.png", "");
  ASSERT_TRUE(binary);
  // The explicit length 6 keeps the zero byte and the byte after it; built from the literal alone,
  // the string would end after PNG.
  EXPECT_EQ(binary->bytes, std::string("\x89PNG\0\x01", 6));
  EXPECT_EQ(binary->content_type, "image/png");
}

TEST_F(AssetLookup, ReportsADamagedStream) {
  // The key /index.html exists, so the lookup succeeds and the failure has to come from
  // decompressing these bytes.
  const std::uint8_t junk[] = {0xff, 0xff, 0xff};
  const std::vector<Asset> damaged{Asset{"/index.html", junk}};
  EXPECT_FALSE(serve_asset(AssetTable{damaged, {}}, "/", ""));
}

TEST(AssetKinds, GetTheirUsualContentTypes) {
  // The extension decides the type; folders and the hash in a name play no part.
  EXPECT_EQ(content_type_of("/bg/1.jpg"), "image/jpeg");
  EXPECT_EQ(content_type_of("/assets/HankenGrotesk-Bold-abc.ttf"), "font/ttf");
  EXPECT_EQ(content_type_of("/assets/main-abc.css"), "text/css; charset=utf-8");
  EXPECT_EQ(content_type_of("/tools/chat.svg"), "image/svg+xml");
}

}  // namespace
}  // namespace orvane::config
