#include "common/http_client.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "common/http_status.hpp"
#include "common/settings.hpp"
#include "fakes/fake_https_server.hpp"
#include "fakes/test_dirs.hpp"

namespace orvane::common {
namespace {

using testing::FakeHttpsServer;
using testing::FakeRequest;
using testing::FakeResponse;
using testing::TestCa;

HttpOptions limits(std::optional<std::chrono::seconds> total, std::optional<std::chrono::seconds> stall) {
  HttpOptions options;
  options.total_timeout = total;
  options.stall_timeout = stall;
  return options;
}

HttpOptions trusting(std::optional<std::filesystem::path> extra_ca) {
  HttpOptions options;
  options.extra_ca_file = std::move(extra_ca);
  return options;
}

// A TLS fake server and clients that trust its CA.
class HttpFixture : public ::testing::Test {
 protected:
  static HttpClient client(HttpOptions options = {}) {
    if (!options.extra_ca_file) options.extra_ca_file = TestCa::shared().ca_file();
    auto created = HttpClient::create(std::move(options));
    if (!created) throw std::runtime_error(created.error().display());
    return std::move(*created);
  }

  FakeHttpsServer server;
};

using HttpRequests = HttpFixture;
using HttpRedirects = HttpFixture;
using HttpTimeouts = HttpFixture;
using HttpDownload = HttpFixture;
using HttpSecrets = HttpFixture;

TEST_F(HttpRequests, SendTheUserAgentHeadersAndBodiesWithTheirContentTypes) {
  server.on("POST", "/echo", [](const FakeRequest& r) { return FakeResponse{.status = 200, .body = r.body, .headers = {}}; });
  server.serve("/get", 200, "got");
  auto http = client();
  const HttpFields form = {{"user name", "a b&c=d"}, {"mot", "été/ü?+%"}, {"empty", ""}};

  struct Case {
    const char* name;
    std::function<Result<HttpResponse>()> call;
    const char* method;
    const char* content_type;
    std::string body;
  };
  const Case cases[] = {
      {"get", [&] { return http.get(server.url("/get"), {{"X-Trace", "t-1"}}); }, "GET", "", ""},
      {"json", [&] { return http.post_json(server.url("/echo"), R"({"a":1})", {{"X-Trace", "t-1"}}); }, "POST",
       "application/json", R"({"a":1})"},
      {"form", [&] { return http.post_form(server.url("/echo"), form, {{"X-Trace", "t-1"}}); }, "POST",
       "application/x-www-form-urlencoded", "user%20name=a%20b%26c%3Dd&mot=%C3%A9t%C3%A9%2F%C3%BC%3F%2B%25&empty="},
  };
  for (const Case& c : cases) {
    const std::size_t before = server.requests().size();
    auto response = c.call();
    ASSERT_TRUE(response) << c.name << ": " << response.error().display();
    EXPECT_EQ(response->status, 200) << c.name;
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), before + 1) << c.name;
    const FakeRequest& seen = requests.back();
    EXPECT_EQ(seen.method, c.method) << c.name;
    EXPECT_EQ(seen.header("User-Agent"), "OrvaneLauncher/" ORVANE_VERSION) << c.name;
    EXPECT_EQ(seen.header("X-Trace"), "t-1") << c.name;
    EXPECT_EQ(seen.header("Content-Type"), c.content_type) << c.name;
    EXPECT_EQ(seen.header("Expect"), "") << c.name;
    EXPECT_EQ(seen.body, c.body) << c.name;
  }
  // The server decodes the form back to the very fields sent.
  for (const auto& [name, value] : form) EXPECT_EQ(server.requests().back().param(name), value) << name;

  HttpOptions probe;
  probe.user_agent = "Probe/9";
  auto custom = client(probe);
  ASSERT_TRUE(custom.get(server.url("/get")));
  EXPECT_EQ(server.requests().back().header("User-Agent"), "Probe/9");
}

TEST_F(HttpRequests, AnyStatusIsAResponseCarryingBodyAndLowercasedHeaders) {
  server.on("GET", "/teapot", [](const FakeRequest&) {
    return FakeResponse{.status = 418, .body = "short and stout", .headers = {{"X-Brew", "  earl grey "}}};
  });
  auto http = client();
  for (const auto& [path, status, body] : {std::tuple{"/teapot", 418L, "short and stout"}, {"/nowhere", 404L, "no such path"}}) {
    auto response = http.get(server.url(path));
    ASSERT_TRUE(response) << path << ": " << response.error().display();
    EXPECT_EQ(response->status, status);
    EXPECT_EQ(response->body, body);
    EXPECT_EQ(response->final_url, server.url(path));
    EXPECT_EQ(response->header("content-type"), "text/plain");
  }
  EXPECT_EQ(http.get(server.url("/teapot"))->header("x-brew"), "earl grey");
}

TEST_F(HttpRequests, AKeptBodyStopsAtItsLimitWhateverTheStatus) {
  constexpr std::size_t limit = 100'000;
  const std::string chunk(4096, 'x');
  server.on("GET", "/endless-404", [&](const FakeRequest&) {
    return FakeResponse{.status = 404, .body = chunk, .headers = {}, .endless = true};
  });
  server.on("GET", "/endless-200", [&](const FakeRequest&) {
    return FakeResponse{.status = 200, .body = chunk, .headers = {}, .endless = true};
  });
  server.serve("/exact", 500, std::string(limit, 'y'));
  const HttpSink refuse = [](std::span<const std::uint8_t>) {
    ADD_FAILURE() << "only a 2xx body goes to the sink";
    return false;
  };
  struct Case {
    const char* path;
    bool with_sink;
    long status;
    bool cut;
  };
  const Case cases[] = {
      {"/endless-404", false, 404, true}, {"/endless-404", true, 404, true}, {"/endless-200", false, 200, true},
      {"/exact", false, 500, false},      {"/exact", true, 500, false},
  };
  auto http = client(limits(std::chrono::seconds(20), std::nullopt));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + (c.with_sink ? " to a sink" : ""));
    const HttpRequest request{.method = "GET",
                              .url = server.url(c.path),
                              .headers = {},
                              .body = {},
                              .range_from = {},
                              .on_body_start = {},
                              .kept_body_limit = limit};
    auto response = c.with_sink ? http.send_to(request, refuse) : http.send(request);
    ASSERT_TRUE(response) << response.error().display();
    EXPECT_EQ(response->status, c.status);
    EXPECT_EQ(response->body.size(), limit);
    EXPECT_EQ(response->body_cut, c.cut);
  }
}

TEST_F(HttpRequests, OneClientReusesItsConnection) {
  FakeHttpsServer second;
  second.serve("/b", 200, "b");
  server.serve("/a", 200, "a");
  auto http = client();
  ASSERT_TRUE(http.get(server.url("/a")));
  ASSERT_TRUE(http.get(server.url("/a")));
  auto other = client();
  ASSERT_TRUE(other.get(server.url("/a")));
  const auto seen = server.requests();
  ASSERT_EQ(seen.size(), 3U);
  EXPECT_EQ(seen[0].remote_port, seen[1].remote_port);
  EXPECT_NE(seen[0].remote_port, seen[2].remote_port);

  // A further connection of the same client trusts the extra CA too.
  auto response = http.get(second.url("/b"));
  ASSERT_TRUE(response) << response.error().display();
  EXPECT_EQ(response->body, "b");
}

TEST(HttpStatus, OnlyStatuses400To599AreErrorsNamingCodeReasonAndUrlWithoutQuery) {
  struct Case {
    long status;
    const char* error;  // nullptr: passes
  };
  const Case cases[] = {
      {100, nullptr},
      {200, nullptr},
      {302, nullptr},
      {399, nullptr},
      {400, "HTTP status 400 Bad Request for url (https://h.test/p)"},
      {404, "HTTP status 404 Not Found for url (https://h.test/p)"},
      {499, "HTTP status 499 <unknown status code> for url (https://h.test/p)"},
      {503, "HTTP status 503 Service Unavailable for url (https://h.test/p)"},
      {599, "HTTP status 599 <unknown status code> for url (https://h.test/p)"},
      {600, nullptr},
  };
  for (const Case& c : cases) {
    HttpResponse response{.status = c.status, .body = "secret body", .final_url = "https://me:pw@h.test/p?token=SECRET#f",
                          .headers = {}};
    auto checked = error_for_status(response);
    if (c.error == nullptr) {
      ASSERT_TRUE(checked) << c.status;
      EXPECT_EQ(checked->body, "secret body");
    } else {
      ASSERT_FALSE(checked) << c.status;
      EXPECT_EQ(checked.error(), CommandError::network(c.error));
    }
  }
  const Result<HttpResponse> transport_failure = fail(CommandError::network("boom"));
  EXPECT_EQ(error_for_status(transport_failure).error(), CommandError::network("boom"));
}

TEST(HttpStatus, UrlForDisplayDropsUserInfoQueryAndFragment) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://h.test/a/b?x=1#frag", "https://h.test/a/b"},
      {"https://user:pw@h.test:8443/a?x=@", "https://h.test:8443/a"},
      {"https://h.test?x=a@b", "https://h.test"},
      {"http://h.test/p@q", "http://h.test/p@q"},
  };
  for (const auto& [url, shown] : cases) EXPECT_EQ(url_for_display(url), shown) << url;
}

TEST(HttpReasonPhrase, KnownCodesAndUnknownOnes) {
  const std::pair<long, const char*> cases[] = {
      {100, "Continue"},       {200, "OK"},
      {206, "Partial Content"}, {308, "Permanent Redirect"},
      {404, "Not Found"},      {416, "Range Not Satisfiable"},
      {418, "I'm a teapot"},   {429, "Too Many Requests"},
      {451, "Unavailable For Legal Reasons"}, {503, "Service Unavailable"},
      {511, "Network Authentication Required"}, {0, "<unknown status code>"},
      {-404, "<unknown status code>"}, {306, "<unknown status code>"},
      {299, "<unknown status code>"}, {512, "<unknown status code>"},
      {1000, "<unknown status code>"},
  };
  for (const auto& [code, phrase] : cases) EXPECT_EQ(reason_phrase(code), phrase) << code;
}

TEST_F(HttpRedirects, AreFollowedToTheFinalUrlAcrossSchemes) {
  FakeHttpsServer plain(FakeHttpsServer::Transport::plain);
  server.on("GET", "/one", [](const FakeRequest&) {
    return FakeResponse{.status = 301, .body = "moved", .headers = {{"Location", "/two"}, {"X-Hop", "1"}}};
  });
  server.redirect("/two", "three?n=3", 307);
  server.serve("/three", 200, "arrived");
  plain.redirect("/up", server.url("/one"));
  auto http = client();

  for (const std::string& start : {server.url("/one"), plain.url("/up")}) {
    auto response = http.get(start);
    ASSERT_TRUE(response) << start << ": " << response.error().display();
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(response->body, "arrived");
    EXPECT_EQ(response->final_url, server.url("/three?n=3"));
    EXPECT_FALSE(response->header("x-hop")) << "only the final response's headers are kept";
  }
}

TEST_F(HttpRedirects, ToOtherSchemesOrBeyondTenAreRefused) {
  FakeHttpsServer plain(FakeHttpsServer::Transport::plain);
  server.redirect("/ftp", "ftp://127.0.0.1:" + std::to_string(plain.port()) + "/x");
  server.redirect("/file", "file:///etc/hostname");
  server.redirect("/loop", "/loop");
  auto http = client();
  const std::pair<std::string, const char*> cases[] = {
      {server.url("/ftp"), "\"ftp\""},
      {server.url("/file"), "\"file\""},
      {"file:///etc/hostname", "\"file\""},
      {server.url("/loop"), "redirects"},
  };
  for (const auto& [url, cause] : cases) {
    auto response = http.get(url);
    ASSERT_FALSE(response) << url << " answered " << response->status;
    EXPECT_EQ(response.error().kind(), CommandError::Kind::network) << url;
    EXPECT_NE(response.error().text().find(cause), std::string::npos) << url << ": " << response.error().text();
  }
  EXPECT_EQ(server.requests_to("/loop").size(), 11U);  // the first request and 10 redirects
  EXPECT_TRUE(plain.requests().empty());
}

TEST_F(HttpTimeouts, TotalAndStallLimitsStopASilentServer) {
  // Outlasts the limits, yet ends the test quickly should a limit be missing.
  server.delay("/silent", std::chrono::seconds(5));
  struct Case {
    const char* name;
    HttpOptions options;
  };
  const Case cases[] = {
      {"total", limits(std::chrono::seconds(1), std::nullopt)},
      {"stall", limits(std::nullopt, std::chrono::seconds(1))},
  };
  for (const Case& c : cases) {
    auto http = client(c.options);
    const auto start = std::chrono::steady_clock::now();
    auto response = http.get(server.url("/silent"));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(response) << c.name;
    EXPECT_EQ(response.error().kind(), CommandError::Kind::network) << c.name;
    EXPECT_LT(elapsed, std::chrono::seconds(4)) << c.name;
  }
}

TEST(HttpTls, TheExtraCaIsTrustedAndVerificationStaysOn) {
  const testing::TempDir other_folder;
  const TestCa other_ca(other_folder.path());
  FakeHttpsServer server;  // certificate from the shared CA
  server.serve("/", 200, "hello");

  struct Case {
    const char* name;
    std::optional<std::filesystem::path> extra_ca;
    std::string url;
    bool works;
  };
  const Case cases[] = {
      {"system store only", std::nullopt, server.url("/"), false},
      {"another CA", other_ca.ca_file(), server.url("/"), false},
      {"its CA by IP", TestCa::shared().ca_file(), server.url("/"), true},
      {"its CA by name", TestCa::shared().ca_file(), server.localhost_url() + "/", true},
  };
  for (const Case& c : cases) {
    auto http = HttpClient::create(trusting(c.extra_ca));
    ASSERT_TRUE(http) << c.name;
    auto response = http->get(c.url);
    EXPECT_EQ(response.has_value(), c.works) << c.name;
    if (!response) {
      EXPECT_EQ(response.error().kind(), CommandError::Kind::network) << c.name;
    }
  }
}

TEST(HttpTls, AnUnusableExtraCaFileFailsCreation) {
  const testing::TempDir dir;
  std::ofstream(dir / "garbage.pem") << "-----BEGIN CERTIFICATE-----\nnot base64\n-----END CERTIFICATE-----\n";
  for (const auto& path : {dir / "missing.pem", dir / "garbage.pem", dir.path()}) {
    auto http = HttpClient::create(trusting(path));
    ASSERT_FALSE(http) << path;
    EXPECT_EQ(http.error().kind(), CommandError::Kind::network) << path;
  }
}

TEST_F(HttpSecrets, NeverAppearInErrorTexts) {
  server.never_answer("/slow");
  const testing::TempDir other_folder;
  FakeHttpsServer untrusted(FakeHttpsServer::Transport::tls, TestCa(other_folder.path()));
  const std::string query = "?token=SECRET&code=SECRET";
  struct Case {
    const char* name;
    std::string url;
    bool check_status;
  };
  const Case cases[] = {
      {"status", server.url("/missing" + query), true},
      {"timeout", server.url("/slow" + query), false},
      {"refused", "https://127.0.0.1:1/x" + query, false},
      {"untrusted", untrusted.url("/x" + query), false},
      {"user info", "https://user:SECRET@127.0.0.1:1/x", false},
  };
  auto http = client(limits(std::chrono::seconds(1), std::nullopt));
  for (const Case& c : cases) {
    auto response = http.send({.method = "POST", .url = c.url, .headers = {{"Authorization", "Bearer SECRET"}},
                               .body = "password=SECRET", .range_from = {}, .on_body_start = {}});
    if (c.check_status) response = error_for_status(std::move(response));
    ASSERT_FALSE(response) << c.name;
    EXPECT_EQ(response.error().display().find("SECRET"), std::string::npos) << c.name << ": " << response.error().display();
  }
}

TEST_F(HttpDownload, TheSinkReceivesTheBodyFromTheResumeOffset) {
  std::string file(5000, '\0');
  for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<char>('a' + i % 26);
  server.serve("/file", 200, file, "application/octet-stream");
  server.on("GET", "/ignores-range", [&](const FakeRequest&) { return FakeResponse{.status = 200, .body = file, .headers = {}}; });
  server.on("GET", "/wrong-offset", [&](const FakeRequest&) {
    return FakeResponse{.status = 206, .body = file, .headers = {{"Content-Range", "bytes 0-4999/5000"}}};
  });

  struct Case {
    const char* path;
    std::optional<std::uint64_t> range_from;
    long status;          // 0: a transport error
    std::string to_sink;  // what the sink receives
    std::string kept;     // the body left in the response
  };
  const Case cases[] = {
      {"/file", std::nullopt, 200, file, ""},
      {"/file", 1234, 206, file.substr(1234), ""},
      {"/file", 0, 206, file, ""},
      {"/ignores-range", 1234, 200, file.substr(1234), ""},
      {"/file", 5000, 416, "", ""},
      {"/absent", 10, 404, "", "no such path"},
      {"/wrong-offset", 1234, 0, "", ""},
  };
  auto http = client(limits(std::nullopt, std::chrono::seconds(5)));
  for (const Case& c : cases) {
    std::string received;
    auto response = http.send_to({.method = "GET", .url = server.url(c.path), .headers = {}, .body = {},
                                  .range_from = c.range_from, .on_body_start = {}},
                                 [&](std::span<const std::uint8_t> bytes) {
                                   received.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
                                   return true;
                                 });
    const std::string name = std::string(c.path) + " from " + std::to_string(c.range_from.value_or(0));
    EXPECT_EQ(received, c.to_sink) << name;
    if (c.status == 0) {
      EXPECT_FALSE(response) << name;
      continue;
    }
    ASSERT_TRUE(response) << name << ": " << response.error().display();
    EXPECT_EQ(response->status, c.status) << name;
    EXPECT_EQ(response->body, c.kept) << name;
    const std::string range = server.requests().back().header("Range");
    EXPECT_EQ(range, c.range_from ? "bytes=" + std::to_string(*c.range_from) + "-" : "") << name;
  }
}

TEST_F(HttpDownload, ASinkThatRefusesStopsTheTransfer) {
  server.serve("/big", 200, std::string(1 << 20, 'x'));
  auto http = client();
  std::size_t calls = 0;
  auto response = http.send_to({.method = "GET", .url = server.url("/big"), .headers = {}, .body = {},
                                .range_from = {}, .on_body_start = {}},
                               [&](std::span<const std::uint8_t>) { return ++calls < 2; });
  ASSERT_FALSE(response);
  EXPECT_EQ(calls, 2U);
  EXPECT_EQ(response.error().kind(), CommandError::Kind::network);
  // The client stays usable.
  server.serve("/small", 200, "ok");
  EXPECT_EQ(http.get(server.url("/small"))->body, "ok");
}

}  // namespace
}  // namespace orvane::common

namespace orvane::common {
namespace {

TEST(HttpClientOfTheSettings, TrustsTheSettingsCaFile) {
  testing::FakeHttpsServer server;
  server.serve("/v1/x", 200, "ok");

  Settings settings = built_in_settings();
  set_settings_for_testing(settings);
  auto untrusting = http_client();
  ASSERT_TRUE(untrusting);
  EXPECT_FALSE(untrusting->get(server.url("/v1/x")));

  settings.ca_file = testing::TestCa::shared().ca_file();
  set_settings_for_testing(settings);
  for (auto make : {http_client, download_client}) {
    auto client = make();
    ASSERT_TRUE(client);
    auto response = client->get(server.url("/v1/x"));
    ASSERT_TRUE(response) << response.error().display();
    EXPECT_EQ(response->body, "ok");
  }
}

}  // namespace
}  // namespace orvane::common
