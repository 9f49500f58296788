#pragma once
// A scripted HTTP(S) peer on 127.0.0.1 for the tests, and the throwaway CA that signs its
// certificate. Answers are set per method and path; every request is logged.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane::testing {

using FakeFields = std::vector<std::pair<std::string, std::string>>;

// A self-signed CA (EC P-256) and a server certificate it signed for "localhost" and
// 127.0.0.1, written as ca.pem, server.pem and server.key into a folder.
class TestCa {
 public:
  // Makes fresh keys and certificates in `folder`, which must exist.
  explicit TestCa(std::filesystem::path folder);
  // One CA for the whole test run, made on first use in a temporary folder.
  [[nodiscard]] static const TestCa& shared();

  [[nodiscard]] std::filesystem::path ca_file() const { return folder_ / "ca.pem"; }
  [[nodiscard]] std::filesystem::path server_cert_file() const { return folder_ / "server.pem"; }
  [[nodiscard]] std::filesystem::path server_key_file() const { return folder_ / "server.key"; }

 private:
  std::filesystem::path folder_;
};

struct FakeRequest {
  std::string method;
  std::string path;    // without the query
  std::string target;  // path with the query, as sent
  FakeFields params;   // query parameters, and the fields of a form body, decoded
  FakeFields headers;  // names as sent
  std::string body;
  int remote_port = 0;  // the client's port: one value per TCP connection

  // The first value of a header, names compared without case; empty when absent.
  [[nodiscard]] std::string header(std::string_view name) const;
  [[nodiscard]] std::optional<std::string> param(std::string_view name) const;
};

struct FakeResponse {
  int status = 200;
  std::string body;
  FakeFields headers;  // a Content-Type here replaces the default text/plain
  // The body is sent again and again (chunked) until the client stops reading.
  bool endless = false;
};

using FakeHandler = std::function<FakeResponse(const FakeRequest&)>;

// `status` with `body`; a 200 honours "Range: bytes=N-" and "bytes=N-M" with a 206 of those
// bytes (M past the end stands for the end; a 416 when N is past it).
[[nodiscard]] FakeResponse ranged_answer(const FakeRequest& request, int status, const std::string& body,
                                         const std::string& content_type);

class FakeHttpsServer {
 public:
  enum class Transport { tls, plain };

  // Listens on a free port of 127.0.0.1 at once; serves with the shared CA's certificate.
  explicit FakeHttpsServer(Transport transport = Transport::tls);
  FakeHttpsServer(Transport transport, const TestCa& ca);
  // Stops listening, releases held and delayed requests, and joins the server's threads.
  ~FakeHttpsServer();
  FakeHttpsServer(const FakeHttpsServer&) = delete;
  FakeHttpsServer& operator=(const FakeHttpsServer&) = delete;

  [[nodiscard]] int port() const noexcept;
  // "https://127.0.0.1:PORT" ("http://" for a plain server).
  [[nodiscard]] std::string base_url() const;
  // "https://localhost:PORT".
  [[nodiscard]] std::string localhost_url() const;
  // base_url() + path.
  [[nodiscard]] std::string url(std::string_view path) const;

  // Answers `method` (GET also answers HEAD) on `path` with the handler; the last one set wins.
  void on(std::string method, std::string path, FakeHandler handler);
  // GET `path` answers `status` and `body` as `ranged_answer` does.
  void serve(std::string path, int status, std::string body, std::string content_type = "text/plain");
  // GET `path` answers `status` with a Location header.
  void redirect(std::string path, std::string location, int status = 302);
  // Requests of `path` wait this long before being answered.
  void delay(std::string path, std::chrono::milliseconds delay);
  // Answers of `path` send their body at most this many bytes a second, each on its own
  // connection (for benchmarks of slow mirrors).
  void throttle(std::string path, std::uint64_t bytes_per_second);
  // Requests of `path` are never answered: the connection is held until the server stops.
  void never_answer(std::string path);
  // The next `count` requests of `path` answer `status` before the path's usual answer.
  void fail_first(std::string path, int count, int status);

  // The requests received so far, in arrival order (safe while the server runs).
  [[nodiscard]] std::vector<FakeRequest> requests() const;
  [[nodiscard]] std::vector<FakeRequest> requests_to(std::string_view path) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace orvane::testing
