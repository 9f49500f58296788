/*
 * Tests the HTTPS server that other tests rely on, by sending it real requests through the
 * launcher's own HTTP client. Answers, failures and delays are scripted per path first; the client
 * then trusts the test authority and the server logs what arrives. The second test checks that
 * destroying the server frees a client still waiting for an answer.
 */
#include "fakes/fake_https_server.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "common/http_client.hpp"

namespace orvane::testing {
namespace {

using common::HttpClient;
using common::HttpOptions;
using common::HttpResponse;
using common::Result;

// Throws on failure because a gtest ASSERT cannot be used in a function that returns a value.
HttpClient trusting_client() {
  HttpOptions options;
  options.extra_ca_file = TestCa::shared().ca_file();
  auto created = HttpClient::create(std::move(options));
  if (!created) throw std::runtime_error(created.error().display());
  return std::move(*created);
}

TEST(FakeHttpsServer, ScriptedFailuresDelaysAndTheRequestLog) {
  FakeHttpsServer server;
  server.serve("/p", 200, "usual");
  server.fail_first("/p", 2, 503);
  server.delay("/late", std::chrono::milliseconds(100));
  server.serve("/late", 200, "late");
  auto http = trusting_client();

  std::vector<long> statuses;
  // The query is not part of the path match, so the three requests use up the two failures and
  // then get the usual answer.
  for (int i = 0; i < 3; ++i) statuses.push_back(http.get(server.url("/p?i=" + std::to_string(i)))->status);
  EXPECT_EQ(statuses, (std::vector<long>{503, 503, 200}));
  EXPECT_EQ(http.send({.method = "HEAD", .url = server.url("/p"), .headers = {}, .body = {}, .range_from = {}, .on_body_start = {}})->status, 200);
  EXPECT_EQ(http.post_json(server.url("/unknown"), "{}")->status, 404);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(http.get(server.url("/late"))->body, "late");
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));

  const auto log = server.requests();
  // Three GETs, one HEAD, one POST and the late GET. Four of them went to /p.
  ASSERT_EQ(log.size(), 6U);
  EXPECT_EQ(log[1].target, "/p?i=1");
  EXPECT_EQ(log[1].path, "/p");
  EXPECT_EQ(log[1].param("i"), "1");
  EXPECT_EQ(log[3].method, "HEAD");
  EXPECT_EQ(log[4].method, "POST");
  EXPECT_EQ(log[4].body, "{}");
  EXPECT_EQ(log[4].header("content-type"), "application/json");
  EXPECT_EQ(server.requests_to("/p").size(), 4U);
}

TEST(FakeHttpsServer, StoppingReleasesAHeldRequestAtOnce) {
  // Starts as a failure, so the test cannot pass unless the thread stores a real answer.
  Result<HttpResponse> held = common::fail(common::CommandError::network("not run"));
  std::thread client;
  std::chrono::steady_clock::time_point stop_started;
  {
    FakeHttpsServer server;
    server.never_answer("/hold");
    // The address is copied into the thread, because the server is destroyed while the thread may
    // still be running.
    client = std::thread([&, url = server.url("/hold")] { held = trusting_client().get(url); });
    while (server.requests().empty()) std::this_thread::yield();
    // Taken once the request has arrived; the closing brace then destroys the server, and that is
    // the time measured.
    stop_started = std::chrono::steady_clock::now();
  }
  // EXPECT lets the test reach the join: returning with a joinable thread would terminate the
  // process.
  EXPECT_LT(std::chrono::steady_clock::now() - stop_started, std::chrono::milliseconds(500));
  // Joining comes before reading the result, which the thread writes.
  client.join();
  ASSERT_TRUE(held) << held.error().display();
  EXPECT_EQ(held->status, 503);
}

}  // namespace
}  // namespace orvane::testing
