#include "support/log_masking.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "fakes/test_dirs.hpp"

namespace orvane::support {
namespace {

namespace fs = std::filesystem;

const std::string token = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJwbGF5ZXIifQ.c2lnbmF0dXJl";
// Padded parts and the standard alphabet's "+" and "/" in the signature.
const std::string standard_token = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJwIn0=.c2ln+bmF0/dXJl==";

TEST(MaskLine, MasksSecretsFlagValuesAndJwtShapes) {
  const std::vector<std::string> secrets{"current-secret-token", "short", "std+base64/secret=="};
  struct Case {
    std::string line;
    std::string masked;
  };
  const Case cases[] = {
      {"a current-secret-token and current-secret-token", "a <masqué> and <masqué>"},
      {"short secrets stay: short", "short secrets stay: short"},
      {"current-secret-toke", "current-secret-toke"},
      {"glued:std+base64/secret==std+base64/secret==.", "glued:<masqué><masqué>."},
      {"[--username, Steve, --accessToken, old-opaque-token, --userType, msa]",
       "[--username, Steve, --accessToken, <masqué>, --userType, msa]"},
      {"--accessToken=abc123 --version 1.21", "--accessToken=<masqué> --version 1.21"},
      {"--accessToken;opaque-1;--version", "--accessToken;<masqué>;--version"},
      {"--accessToken|opaque/2+x=|--version", "--accessToken|<masqué>|--version"},
      {"--accessToken:%41b!c --version", "--accessToken:<masqué> --version"},
      {R"(["--accessToken", "opaque-3"])", R"(["--accessToken", "<masqué>"])"},
      {"--accessToken=a --accessToken=b", "--accessToken=<masqué> --accessToken=<masqué>"},
      {"--accessToken current-secret-token", "--accessToken <masqué>"},
      {"--accessTokenX stays, --accessToken_file too", "--accessTokenX stays, --accessToken_file too"},
      {"a line ending --accessToken", "a line ending --accessToken"},
      {"Bearer " + token + ".", "Bearer <masqué>."},
      {"(" + token + ")", "(<masqué>)"},
      {"Authorization: Bearer%20" + token, "Authorization: Bearer%20<masqué>"},
      {"Bearer_" + token + " next", "Bearer_<masqué> next"},
      {"session." + token, "session.<masqué>"},
      {R"({"auth":"Bearer\u003d)" + token + R"("})", R"({"auth":"Bearer\u003d<masqué>"})"},
      {"token=" + standard_token + "&x=1", "token=<masqué>&x=1"},
      {"eyJa..eyJb.c.d later", "eyJa..<masqué> later"},
      {"version 1.21.1 and net.neoforged.fancymodloader stay", "version 1.21.1 and net.neoforged.fancymodloader stay"},
      {"eyJonly.one stays, heyJude.txt too, eyJa..b.c too", "eyJonly.one stays, heyJude.txt too, eyJa..b.c too"},
      {"caf\xC3\xA9 " + token, "caf\xC3\xA9 <masqué>"},
  };
  for (const auto& c : cases) EXPECT_EQ(mask_line(c.line, secrets), c.masked) << c.line;
}

class MaskedReading : public ::testing::Test {
 protected:
  std::string read_all(const std::string& content, MaskingLimits limits = {}) {
    const fs::path file = dir / "latest.log";
    std::ofstream(file, std::ios::binary) << content;
    MaskedLogReader reader(secrets, limits);
    EXPECT_TRUE(reader.open(file));
    std::string out;
    char buffer[7];
    for (;;) {
      auto got = reader.read(buffer, sizeof buffer);
      EXPECT_TRUE(got);
      if (!got || *got == 0) break;
      out.append(buffer, *got);
    }
    return out;
  }

  testing::TempDir dir;
  std::vector<std::string> secrets{"current-secret-token"};
};

TEST_F(MaskedReading, MasksLineByLineAndReplacesInvalidUtf8) {
  EXPECT_EQ(read_all("one current-secret-token\r\ntwo \xFF end\ncurrent-secret-\ntoken"),
            "one <masqué>\r\ntwo \xEF\xBF\xBD end\ncurrent-secret-\ntoken")
      << "a token cut by a line break is left as it is";
}

TEST_F(MaskedReading, CutsOverLongLinesWithoutLettingATokenThrough) {
  const MaskingLimits limits{.max_file_bytes = 1 << 20, .max_line_bytes = 64};
  const std::string padding(50, 'x');
  EXPECT_EQ(read_all(padding + " " + token + " tail", limits), padding + " <masqué> tail");
  EXPECT_EQ(read_all(std::string(200, 'a') + " after", limits), "<masqué> after")
      << "a run longer than a piece leaves nothing of itself";
  EXPECT_EQ(read_all(std::string(40, 'y') + " --accessToken " + std::string(30, 'z'), limits),
            std::string(40, 'y') + " --accessToken <masqué>");
}

TEST_F(MaskedReading, NeverCutsASecretOrAJwtWhereAnOverLongLineIsCut) {
  const MaskingLimits limits{.max_file_bytes = 1 << 20, .max_line_bytes = 64};
  secrets = {"given/secret+with=padding", "a secret, with spaces"};
  EXPECT_EQ(read_all(std::string(40, 'x') + " " + secrets[0] + " " + std::string(40, 'y'), limits),
            std::string(40, 'x') + " <masqué> " + std::string(40, 'y'));
  EXPECT_EQ(read_all(std::string(50, 'x') + " " + secrets[1] + " " + std::string(40, 'y'), limits),
            std::string(50, 'x') + " <masqué> " + std::string(40, 'y'));
  EXPECT_EQ(read_all(std::string(30, 'x') + " " + standard_token + " tail", limits),
            std::string(30, 'x') + " <masqué> tail");
  EXPECT_EQ(read_all(std::string(40, 'y') + " --accessToken;" + std::string(30, 'z') + " tail", limits),
            std::string(40, 'y') + " --accessToken;<masqué> tail");
}

TEST_F(MaskedReading, FindsASecretCutBetweenTwoReads) {
  secrets = {"current secret, token"};
  const std::string before(256 * 1024 - 7, 'a');
  EXPECT_EQ(read_all(before + " current secret, token end\n", {}), before + " <masqué> end\n");
}

TEST_F(MaskedReading, StopsAtTheFileBound) {
  EXPECT_EQ(read_all("0123456789\nabcdef", {.max_file_bytes = 12, .max_line_bytes = 64}), "0123456789\na");
}

TEST_F(MaskedReading, RefusesLinksAndSpecialFiles) {
  std::ofstream(dir / "target.log") << "secret";
  fs::create_symlink(dir / "target.log", dir / "link.log");
  MaskedLogReader reader(secrets);
  EXPECT_FALSE(reader.open(dir / "link.log"));
  EXPECT_FALSE(reader.open(dir.path()));
  EXPECT_FALSE(reader.open(dir / "missing.log"));
}

}  // namespace
}  // namespace orvane::support
