// A small HTTP/1.1 server on 127.0.0.1 for download tests and benchmarks. It
// answers from a table of routes, one connection at a time, and closes each
// connection after its answer. Over TLS it uses a certificate it makes itself.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct LoopbackResponse {
    int status = 200;
    std::string body;
    // The Content-Length header as sent: "auto" for the body's size, "" for
    // none (the body ends with the connection), or any text to claim.
    std::string contentLength = "auto";
    // Sent in pieces of this size with a real pause between them; 0 at once.
    size_t pieceBytes = 0;
    int pieceDelayMs = 0;
};

struct LoopbackRequest {
    std::string method;
    std::string target;  // as the request line gives it (absolute through a proxy)
    std::string headers;
    std::string body;
};

enum class LoopbackTls {
    None,
    // A self-signed certificate for 127.0.0.1 and localhost.
    SelfSigned,
    // A self-signed certificate for another host name.
    OtherName,
};

class LoopbackHttpServer {
  public:
    explicit LoopbackHttpServer(LoopbackTls tls = LoopbackTls::None);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    bool Listening() const { return listener_ >= 0; }
    int Port() const { return port_; }
    // "http://127.0.0.1:port" + path (https for a TLS server).
    std::string Url(const std::string& path) const;
    // Answers requests whose path (without the query) is this one; others get 404.
    void Route(const std::string& path, LoopbackResponse response);
    std::vector<LoopbackRequest> Requests() const;
    // The certificate in PEM form, for a client that should trust it.
    const std::string& CertificatePem() const { return certificatePem_; }

  private:
    void serve();
    void answer(int socket);

    int listener_ = -1;
    int port_ = 0;
    LoopbackTls tls_;
    std::string certificatePem_;
    void* context_ = nullptr;  // the TLS context
    mutable std::mutex lock_;
    // Shared, so that a large body is never copied while it is sent.
    std::map<std::string, std::shared_ptr<const LoopbackResponse>> routes_;
    std::vector<LoopbackRequest> requests_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};
