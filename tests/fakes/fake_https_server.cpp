/*
 * Makes throwaway certificates with OpenSSL and runs an httplib server on a thread of its own,
 * answering from tables that a test may change while it runs. A request is turned into a
 * `FakeRequest`, logged, and matched with the script of its path and with a route; after any hold
 * or delay, the handler's `FakeResponse` is copied into the library's response, whole, paced or
 * endless. One mutex guards the tables, the log and the stop flag, and handlers run without it.
 * Shutdown must wake waiting requests before it joins the server thread.
 */
#include "fakes/fake_https_server.hpp"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <csignal>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "fakes/test_dirs.hpp"

namespace orvane::testing {
namespace fs = std::filesystem;
namespace {

// ---- certificates -------------------------------------------------------------------------

struct KeyDeleter {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertDeleter {
  void operator()(X509* cert) const { X509_free(cert); }
};
struct BioDeleter {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using Cert = std::unique_ptr<X509, CertDeleter>;
using Bio = std::unique_ptr<BIO, BioDeleter>;

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

Key make_key() {
  Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
  check(key != nullptr, "key generation");
  return key;
}

void add_extension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX context{};
  // The value strings refer to these two certificates: `hash` digests the subject's public key and
  // `keyid` copies the issuer's key identifier, so both must already be set.
  X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  check(extension != nullptr, value);
  const int added = X509_add_ext(cert, extension, -1);
  // `X509_add_ext` stores a copy, so the original is freed here, before the check can throw.
  X509_EXTENSION_free(extension);
  check(added == 1, value);
}

// A certificate for `key` named `common_name`; self-signed when `issuer` is null.
Cert make_cert(EVP_PKEY* key, const char* common_name, long serial, X509* issuer, EVP_PKEY* issuer_key) {
  Cert cert(X509_new());
  check(cert != nullptr, "allocation");
  X509* self = cert.get();
  X509* signer = issuer != nullptr ? issuer : self;
  // Version numbers are stored from zero, so 2 means X.509 v3, the version that allows extensions.
  check(X509_set_version(self, 2) == 1, "version");
  check(ASN1_INTEGER_set(X509_get_serialNumber(self), serial) == 1, "serial");
  // Starting an hour back lets a clock that runs slightly behind accept the certificate; it ends
  // seven days from now.
  check(X509_gmtime_adj(X509_getm_notBefore(self), -3600) != nullptr, "validity");
  check(X509_gmtime_adj(X509_getm_notAfter(self), 7L * 24 * 3600) != nullptr, "validity");
  check(X509_set_pubkey(self, key) == 1, "public key");
  X509_NAME* name = X509_get_subject_name(self);
  check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name), -1,
                                   -1, 0) == 1,
        "name");
  check(X509_set_issuer_name(self, X509_get_subject_name(signer)) == 1, "issuer");
  // The order counts for a self-signed certificate: it is its own issuer, so its subject key
  // identifier has to exist before the authority one can copy it. The public key was set earlier
  // for a like reason, as the hash is taken from it.
  add_extension(self, signer, NID_subject_key_identifier, "hash");
  add_extension(self, signer, NID_authority_key_identifier, "keyid:always");
  if (issuer == nullptr) {
    add_extension(self, signer, NID_basic_constraints, "critical,CA:TRUE");
    add_extension(self, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    add_extension(self, signer, NID_basic_constraints, "critical,CA:FALSE");
    add_extension(self, signer, NID_key_usage, "critical,digitalSignature");
    add_extension(self, signer, NID_ext_key_usage, "serverAuth");
    // Clients check the host against these names, so both `localhost_url` and `base_url` match the
    // certificate.
    add_extension(self, signer, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
  }
  // Signing comes last because the signature covers the fields set above; the call returns the
  // signature's length, so success is a positive value, not just 1.
  check(X509_sign(self, issuer_key != nullptr ? issuer_key : key, EVP_sha256()) > 0, "signature");
  return cert;
}

Bio open_for_writing(const fs::path& path) {
  Bio bio(BIO_new_file(path.c_str(), "w"));
  check(bio != nullptr, "cannot write the PEM files");
  return bio;
}

// ---- requests -----------------------------------------------------------------------------

bool same_name(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

FakeRequest to_fake(const httplib::Request& request) {
  FakeRequest fake;
  fake.method = request.method;
  fake.path = request.path;
  fake.target = request.target;
  for (const auto& [name, value] : request.params) fake.params.emplace_back(name, value);
  for (const auto& [name, value] : request.headers) {
    // Added by the server library itself, not sent by the client.
    if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT") continue;
    fake.headers.emplace_back(name, value);
  }
  fake.body = request.body;
  fake.remote_port = request.remote_port;
  return fake;
}

// The body leaves in slices, each sent no earlier than the rate allows since the first.
void send_paced(const std::string& body, const std::string& content_type, std::uint64_t bytes_per_second,
                httplib::Response& response) {
  auto shared = std::make_shared<const std::string>(body);
  // `std::function` may copy the provider, so the start time is shared between the copies; it
  // stays empty until the first slice is asked for.
  auto start = std::make_shared<std::optional<std::chrono::steady_clock::time_point>>();
  response.set_content_provider(
      shared->size(), content_type,
      [shared, start, bytes_per_second](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        if (!*start) *start = std::chrono::steady_clock::now();
        // At 32768 bytes a second the slice at offset 0 leaves at once and the one at offset 16384
        // is due after 16384 * 1000000 / 32768 = 500000 microseconds. Due times count from the
        // first slice, so one late write does not push back those after it. The rate must not be
        // 0, which `apply` ensures.
        const auto due = **start + std::chrono::microseconds(offset * 1'000'000 / bytes_per_second);
        std::this_thread::sleep_until(due);
        constexpr std::size_t slice = 16 * 1024;
        return sink.write(shared->data() + offset, std::min(length, slice));
      });
}

// Copies a scripted answer into the library's response. The Content-Type is held back from the
// plain headers because the library takes it along with the body. A rate of 0 means unpaced, and
// an endless or empty body ignores the rate.
void apply(const FakeResponse& fake, httplib::Response& response, std::uint64_t bytes_per_second = 0) {
  std::string content_type = "text/plain";
  for (const auto& [name, value] : fake.headers) {
    if (same_name(name, "Content-Type")) {
      content_type = value;
    } else {
      response.set_header(name, value);
    }
  }
  response.status = fake.status;
  if (bytes_per_second > 0 && !fake.endless && !fake.body.empty()) {
    send_paced(fake.body, content_type, bytes_per_second, response);
    return;
  }
  if (!fake.endless) {
    response.set_content(fake.body, content_type);
    return;
  }
  // The provider does not call `done`, so the chunks go on until a write fails. It keeps its own
  // copy of the body, since `fake` may be gone by the time the library asks for data.
  response.set_chunked_content_provider(content_type, [body = fake.body](std::size_t, httplib::DataSink& sink) {
    return sink.write(body.data(), body.size());  // false once the client is gone
  });
}

// "bytes=N-" or "bytes=N-M": N and, when given, M.
struct AskedRange {
  std::size_t first = 0;
  std::optional<std::size_t> last;
};

std::optional<std::size_t> digits_value(std::string_view digits) {
  // At most 18 digits: 999999999999999999 fits in 64 bits, so `stoull` cannot overflow. Signs,
  // spaces and an empty string give no value.
  if (digits.empty() || digits.size() > 18 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return static_cast<std::size_t>(std::stoull(std::string(digits)));
}

// `bytes=5-` gives first 5 and no last, `bytes=0-99` gives 0 and 99. A suffix such as
// `bytes=-500`, a list of ranges or a last before the first gives nothing, which `ranged_answer`
// turns into a 416.
std::optional<AskedRange> asked_range(std::string_view range) {
  if (!range.starts_with("bytes=")) return std::nullopt;
  range.remove_prefix(6);
  const auto dash = range.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const auto first = digits_value(range.substr(0, dash));
  if (!first) return std::nullopt;
  if (dash + 1 == range.size()) return AskedRange{*first, std::nullopt};
  const auto last = digits_value(range.substr(dash + 1));
  if (!last || *last < *first) return std::nullopt;
  return AskedRange{*first, *last};
}

// The per-path behaviours set by the test.
struct PathScript {
  std::chrono::milliseconds delay{0};
  std::uint64_t bytes_per_second = 0;
  bool hold = false;
  int failures_left = 0;
  int failure_status = 500;
};

}  // namespace

// ---- TestCa -------------------------------------------------------------------------------

TestCa::TestCa(fs::path folder) : folder_(std::move(folder)) {
  // The CA key is not written out and is gone when the constructor returns, so no further
  // certificate can be signed by this CA.
  const Key ca_key = make_key();
  const Cert ca = make_cert(ca_key.get(), "Orvane Test CA", 1, nullptr, nullptr);
  const Key server_key = make_key();
  const Cert server = make_cert(server_key.get(), "localhost", 2, ca.get(), ca_key.get());

  check(PEM_write_bio_X509(open_for_writing(ca_file()).get(), ca.get()) == 1, "ca.pem");
  check(PEM_write_bio_X509(open_for_writing(server_cert_file()).get(), server.get()) == 1, "server.pem");
  check(PEM_write_bio_PrivateKey(open_for_writing(server_key_file()).get(), server_key.get(), nullptr, nullptr, 0,
                                 nullptr, nullptr) == 1,
        "server.key");
}

const TestCa& TestCa::shared() {
  // The folder is declared first because the CA writes into it; as statics they are destroyed in
  // reverse order, so it outlives the CA.
  static const TempDir folder;
  static const TestCa ca(folder.path());
  return ca;
}

// ---- FakeRequest --------------------------------------------------------------------------

std::string FakeRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (same_name(key, name)) return value;
  return {};
}

std::optional<std::string> FakeRequest::param(std::string_view name) const {
  for (const auto& [key, value] : params)
    if (key == name) return value;
  return std::nullopt;
}

// ---- FakeHttpsServer ----------------------------------------------------------------------

struct FakeHttpsServer::Impl {
  Transport transport = Transport::tls;
  std::unique_ptr<httplib::Server> server;
  int port = 0;
  std::thread thread;
  // Set once the accept loop returns, so that the constructor's wait also ends when listening
  // fails.
  std::atomic<bool> listen_ended{false};

  // Guards the stop flag, the tables and the log, which test code and server threads share.
  mutable std::mutex mutex;
  std::condition_variable released;
  bool stopping = false;
  std::map<std::pair<std::string, std::string>, FakeHandler> routes;  // (method, path)
  std::map<std::string, PathScript, std::less<>> scripts;
  std::vector<FakeRequest> log;

  void answer(const httplib::Request& request, httplib::Response& response);
};

// Runs on a library thread, possibly several at a time. The log entry, script and handler are
// taken in one locked step, so later changes by the test do not affect a request that is already
// waiting.
void FakeHttpsServer::Impl::answer(const httplib::Request& request, httplib::Response& response) {
  const FakeRequest fake = to_fake(request);
  PathScript script;
  int failure_status = 0;
  FakeHandler handler;
  std::unique_lock lock(mutex);
  log.push_back(fake);
  if (const auto found = scripts.find(fake.path); found != scripts.end()) {
    script = found->second;
    if (found->second.failures_left > 0) {
      // The count in the map goes down, not the one in the copy, so with `fail_first(path, 2,
      // 503)` two requests get 503 and the third reaches the handler.
      --found->second.failures_left;
      failure_status = found->second.failure_status;
    }
  }
  auto route = routes.find({fake.method, fake.path});
  if (route == routes.end() && fake.method == "HEAD") route = routes.find({"GET", fake.path});
  if (route != routes.end()) handler = route->second;

  if (script.hold) {
    // Waiting gives up the mutex, so other requests and the test go on meanwhile; the predicate
    // guards against spurious wake-ups.
    released.wait(lock, [&] { return stopping; });
  } else if (script.delay.count() > 0) {
    released.wait_for(lock, script.delay, [&] { return stopping; });
  }
  if (stopping) {
    apply({.status = 503, .body = "server stopping", .headers = {{"Connection", "close"}}}, response);
    return;
  }
  // A handler may itself call `on` or `requests`, which take the same mutex, and a slow one should
  // not block other requests.
  lock.unlock();

  if (failure_status != 0) {
    apply({.status = failure_status, .body = "scripted failure", .headers = {}}, response);
  } else if (handler) {
    apply(handler(fake), response, script.bytes_per_second);
  } else {
    apply({.status = 404, .body = "no such path", .headers = {}}, response);
  }
}

FakeHttpsServer::FakeHttpsServer(Transport transport) : FakeHttpsServer(transport, TestCa::shared()) {}

FakeHttpsServer::FakeHttpsServer(Transport transport, const TestCa& ca) : impl_(std::make_unique<Impl>()) {
  // Writing to a connection the client has already closed must fail, not kill the tests.
  std::signal(SIGPIPE, SIG_IGN);
  impl_->transport = transport;
  if (transport == Transport::tls) {
    impl_->server = std::make_unique<httplib::SSLServer>(ca.server_cert_file().c_str(), ca.server_key_file().c_str());
  } else {
    impl_->server = std::make_unique<httplib::Server>();
  }
  httplib::Server& server = *impl_->server;
  if (!server.is_valid()) throw std::runtime_error("fake server: cannot load the test certificate");
  // An idle kept-alive connection holds a server thread this long after the server stops.
  server.set_keep_alive_timeout(1);
  // Enough threads that a client's own limit on parallel requests is what shows, and
  // connections that stay open for as many requests as a client sends on them.
  server.new_task_queue = [] { return new httplib::ThreadPool(64); };
  server.set_keep_alive_max_count(100000);
  // Headers and body leave in separate writes: without this each answer waits for a delayed ACK.
  server.set_tcp_nodelay(true);

  // The raw pointer is good for as long as the handlers run, as the destructor joins the server
  // thread before `impl_` goes.
  const httplib::Server::Handler dispatch = [impl = impl_.get()](const httplib::Request& request,
                                                                 httplib::Response& response) {
    // Answers are sent as scripted: the library would otherwise cut any body, of any status,
    // to the asked range. The request object is the library's own, not const.
    const_cast<httplib::Request&>(request).ranges.clear();
    impl->answer(request, response);
  };
  server.Get(".*", dispatch).Post(".*", dispatch).Put(".*", dispatch).Patch(".*", dispatch);
  server.Delete(".*", dispatch).Options(".*", dispatch);

  // The library listens with a backlog of 5: a client opening many connections at once
  // would see SYNs dropped, each costing it a second. Listening again widens the queue.
  int listening = -1;
  // The library hands the socket to this callback when it creates one, so the descriptor is picked
  // up here; the first is kept if the callback runs more than once.
  server.set_socket_options([&listening](socket_t sock) {
    httplib::default_socket_options(sock);
    if (listening < 0) listening = sock;
  });
  impl_->port = server.bind_to_any_port("127.0.0.1");
  if (impl_->port <= 0) throw std::runtime_error("fake server: cannot bind a port on 127.0.0.1");
  if (listening >= 0) ::listen(listening, 256);
  // The callback above refers to the local `listening`, so it is replaced before the constructor
  // returns.
  server.set_socket_options(httplib::default_socket_options);
  impl_->thread = std::thread([impl = impl_.get()] {
    impl->server->listen_after_bind();
    impl->listen_ended = true;
  });
  // `stop` only acts on a running server: wait for the accept loop so that the destructor
  // cannot miss it.
  while (!server.is_running() && !impl_->listen_ended) std::this_thread::yield();
}

FakeHttpsServer::~FakeHttpsServer() {
  {
    // Setting the flag under the mutex keeps a request from checking it, missing the notification
    // and then sleeping on. The wake-up has to come before the join, as the accept loop returns
    // only after its workers finish.
    const std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
  }
  impl_->released.notify_all();
  impl_->server->stop();
  impl_->thread.join();
}

int FakeHttpsServer::port() const noexcept { return impl_->port; }

std::string FakeHttpsServer::base_url() const {
  return (impl_->transport == Transport::tls ? "https://127.0.0.1:" : "http://127.0.0.1:") +
         std::to_string(impl_->port);
}

std::string FakeHttpsServer::localhost_url() const {
  return (impl_->transport == Transport::tls ? "https://localhost:" : "http://localhost:") +
         std::to_string(impl_->port);
}

std::string FakeHttpsServer::url(std::string_view path) const { return base_url() + std::string(path); }

// May be called while the server runs: a request already matched keeps its copy of the old
// handler.
void FakeHttpsServer::on(std::string method, std::string path, FakeHandler handler) {
  const std::lock_guard lock(impl_->mutex);
  impl_->routes[{std::move(method), std::move(path)}] = std::move(handler);
}

FakeResponse ranged_answer(const FakeRequest& request, int status, const std::string& body,
                           const std::string& content_type) {
  FakeResponse response{.status = status, .body = {}, .headers = {{"Content-Type", content_type}}};
  const std::string range = request.header("Range");
  if (status != 200 || range.empty()) {
    response.body = body;
    return response;
  }
  const auto asked = asked_range(range);
  const std::string total = std::to_string(body.size());
  // An empty body is caught here whatever the start, so the subtraction of 1 below cannot wrap.
  if (!asked || asked->first >= body.size()) {
    response.status = 416;
    response.headers.emplace_back("Content-Range", "bytes */" + total);
    return response;
  }
  // With a 10-byte body, `bytes=4-99` gives last = min(99, 9) = 9, so six bytes from offset 4 and
  // `bytes 4-9/10`.
  const std::size_t last = std::min(asked->last.value_or(body.size() - 1), body.size() - 1);
  response.status = 206;
  response.body = body.substr(asked->first, last + 1 - asked->first);
  response.headers.emplace_back("Content-Range",
                                "bytes " + std::to_string(asked->first) + "-" + std::to_string(last) + "/" + total);
  return response;
}

void FakeHttpsServer::serve(std::string path, int status, std::string body, std::string content_type) {
  on("GET", std::move(path),
     [status, body = std::move(body), content_type = std::move(content_type)](const FakeRequest& request) {
       return ranged_answer(request, status, body, content_type);
     });
}

void FakeHttpsServer::redirect(std::string path, std::string location, int status) {
  on("GET", std::move(path), [status, location = std::move(location)](const FakeRequest&) {
    return FakeResponse{.status = status, .body = {}, .headers = {{"Location", location}}};
  });
}

void FakeHttpsServer::delay(std::string path, std::chrono::milliseconds delay) {
  const std::lock_guard lock(impl_->mutex);
  impl_->scripts[std::move(path)].delay = delay;
}

void FakeHttpsServer::throttle(std::string path, std::uint64_t bytes_per_second) {
  const std::lock_guard lock(impl_->mutex);
  impl_->scripts[std::move(path)].bytes_per_second = bytes_per_second;
}

void FakeHttpsServer::never_answer(std::string path) {
  const std::lock_guard lock(impl_->mutex);
  impl_->scripts[std::move(path)].hold = true;
}

void FakeHttpsServer::fail_first(std::string path, int count, int status) {
  const std::lock_guard lock(impl_->mutex);
  PathScript& script = impl_->scripts[std::move(path)];
  script.failures_left = count;
  script.failure_status = status;
}

std::vector<FakeRequest> FakeHttpsServer::requests() const {
  const std::lock_guard lock(impl_->mutex);
  return impl_->log;
}

// Compares the path without its query, and can move entries out because `requests` has returned a
// copy of the log.
std::vector<FakeRequest> FakeHttpsServer::requests_to(std::string_view path) const {
  std::vector<FakeRequest> matching;
  for (FakeRequest& request : requests())
    if (request.path == path) matching.push_back(std::move(request));
  return matching;
}

}  // namespace orvane::testing
