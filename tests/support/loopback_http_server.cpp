#include "support/loopback_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>

namespace {

// Bounds on one request: headers are read until the blank line or 64 KiB, and the body until its
// Content-Length or 16 MiB.
constexpr size_t kMaxHeaderBytes = 64 * 1024;
constexpr size_t kMaxBodyBytes = 16 * 1024 * 1024;

// ssl is null on plain connections, and receive and sendAll choose the TLS or the socket call by
// it.
struct Connection {
    int socket = -1;
    SSL* ssl = nullptr;
};

long receive(Connection& c, char* buffer, size_t size) {
    if (c.ssl) return SSL_read(c.ssl, buffer, static_cast<int>(size));
    return ::recv(c.socket, buffer, size, 0);
}

bool sendAll(Connection& c, const char* data, size_t size) {
    while (size > 0) {
        // Writes in pieces of at most 1 MiB so each size fits SSL_write's int length; MSG_NOSIGNAL
        // keeps a closed peer from raising SIGPIPE.
        const size_t piece = std::min<size_t>(size, 1 << 20);
        const long sent = c.ssl ? SSL_write(c.ssl, data, static_cast<int>(piece))
                                : ::send(c.socket, data, piece, MSG_NOSIGNAL);
        if (sent <= 0) return false;
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

// Finds the name case-insensitively in a lowered copy, then cuts the value from the original text.
// The name must be given in lower case and must follow a CRLF, so the first line never matches.
// Leading spaces of the value are skipped.
std::string headerValue(const std::string& headers, const std::string& name) {
    std::string lower = headers;
    for (char& ch : lower)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const size_t at = lower.find("\r\n" + name + ":");
    if (at == std::string::npos) return {};
    const size_t start = headers.find_first_not_of(' ', at + name.size() + 3);
    const size_t end = headers.find("\r\n", start);
    return headers.substr(start, end - start);
}

// Only the statuses the tests use get their proper reason phrase.
const char* reasonOf(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        default:
            return "Status";
    }
}

std::string certificateAsPem(X509* certificate) {
    // Writes the certificate as PEM text into a memory BIO and copies that text out.
    BIO* memory = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(memory, certificate);
    char* data = nullptr;
    const long size = BIO_get_mem_data(memory, &data);
    std::string pem(data, static_cast<size_t>(size));
    BIO_free(memory);
    return pem;
}

// Subject and issuer are both the certificate itself, as it signs itself; an extension whose text
// fails to parse is left out.
void addExtension(X509* certificate, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (extension) X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

// A TLS context with a fresh key and a self-signed certificate for the names given.
SSL_CTX* makeContext(const char* commonName, const char* altNames, std::string* pem) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* certificate = X509_new();
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (!key || !certificate || !context) {
        EVP_PKEY_free(key);
        X509_free(certificate);
        SSL_CTX_free(context);
        return nullptr;
    }
    // Version 2 means X.509 v3, which the extensions need. The serial comes from the clock, and
    // the validity runs from an hour ago to a day ahead.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), static_cast<long>(std::time(nullptr) & 0x7FFFFFFF));
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName),
                               -1, -1, 0);
    // The issuer equals the subject, and the CA flag lets a client that is given this PEM trust
    // the certificate directly.
    X509_set_issuer_name(certificate, name);
    addExtension(certificate, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(certificate, NID_subject_key_identifier, "hash");
    addExtension(certificate, NID_subject_alt_name, altNames);
    X509_sign(certificate, key, EVP_sha256());
    *pem = certificateAsPem(certificate);
    SSL_CTX_use_certificate(context, certificate);
    SSL_CTX_use_PrivateKey(context, key);
    X509_free(certificate);
    EVP_PKEY_free(key);
    return context;
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer(LoopbackTls tls) : tls_(tls) {
    // A client that goes away mid-answer must not end the test process.
    std::signal(SIGPIPE, SIG_IGN);
    if (tls == LoopbackTls::SelfSigned) {
        context_ = makeContext("127.0.0.1", "IP:127.0.0.1,DNS:localhost", &certificatePem_);
    } else if (tls == LoopbackTls::OtherName) {
        context_ = makeContext("other.invalid", "DNS:other.invalid", &certificatePem_);
    }
    // A failed TLS setup, socket or bind leaves no listener and no serving thread.
    if (tls != LoopbackTls::None && !context_) return;
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) return;
    int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the kernel for a free port, which getsockname then reads back.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listener_);
        listener_ = -1;
        return;
    }
    port_ = ntohs(address.sin_port);
    // The thread starts last, once listener_ and context_ are set.
    thread_ = std::thread([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    // serve checks stopping_ between its 20 ms polls and answer checks it while sending, so the
    // join returns soon afterwards.
    stopping_.store(true);
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
    SSL_CTX_free(static_cast<SSL_CTX*>(context_));
}

std::string LoopbackHttpServer::Url(const std::string& path) const {
    return std::string(tls_ == LoopbackTls::None ? "http" : "https") +
           "://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackHttpServer::Route(const std::string& path, LoopbackResponse response) {
    std::lock_guard<std::mutex> guard(lock_);
    // Responses are held as shared immutable pointers, so a route that is replaced while answer
    // sends from it stays alive until that send ends.
    routes_[path] = std::make_shared<const LoopbackResponse>(std::move(response));
}

std::vector<LoopbackRequest> LoopbackHttpServer::Requests() const {
    std::lock_guard<std::mutex> guard(lock_);
    return requests_;
}

void LoopbackHttpServer::serve() {
    // One connection is handled at a time, and the 20 ms poll timeout bounds how long stopping_
    // goes unseen between connections.
    while (!stopping_.load()) {
        pollfd waiting{listener_, POLLIN, 0};
        if (::poll(&waiting, 1, 20) <= 0) continue;
        const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0) continue;
        // Five-second receive and send timeouts keep a silent or stalled client from holding the
        // loop for long.
        timeval timeout{5, 0};
        ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        answer(socket);
        ::close(socket);
    }
}

void LoopbackHttpServer::answer(int socket) {
    Connection c{socket, nullptr};
    if (context_) {
        c.ssl = SSL_new(static_cast<SSL_CTX*>(context_));
        SSL_set_fd(c.ssl, socket);
        // A failed handshake drops the connection without a reply and clears OpenSSL's error
        // queue.
        if (SSL_accept(c.ssl) != 1) {
            SSL_free(c.ssl);
            ERR_clear_error();
            return;
        }
    }
    std::string received;
    char buffer[16384];
    size_t headerEnd = std::string::npos;
    // Reads until the blank line that ends the headers, or 64 KiB; a request without that line
    // gets no answer and is not recorded.
    while ((headerEnd = received.find("\r\n\r\n")) == std::string::npos &&
           received.size() < kMaxHeaderBytes) {
        const long got = receive(c, buffer, sizeof buffer);
        if (got <= 0) break;
        received.append(buffer, static_cast<size_t>(got));
    }
    LoopbackRequest request;
    static const auto kNotFound = std::make_shared<const LoopbackResponse>(LoopbackResponse{404, "not here"});
    std::shared_ptr<const LoopbackResponse> found = kNotFound;
    bool complete = headerEnd != std::string::npos;
    if (complete) {
        // head keeps the CRLF of the last header line, so headers starts at the CRLF after the
        // request line and every header follows a CRLF, as headerValue needs.
        const std::string head = received.substr(0, headerEnd + 2);
        const size_t lineEnd = head.find("\r\n");
        const std::string line = head.substr(0, lineEnd);
        const size_t space1 = line.find(' ');
        const size_t space2 = line.find(' ', space1 + 1);
        request.method = line.substr(0, space1);
        request.target = line.substr(space1 + 1, space2 - space1 - 1);
        request.headers = head.substr(lineEnd);
        // A missing or unparsable Content-Length reads as 0, and bytes already received past the
        // blank line count toward the body.
        const size_t wanted = std::min<size_t>(
            std::strtoull(headerValue(request.headers, "content-length").c_str(), nullptr, 10),
            kMaxBodyBytes);
        request.body = received.substr(headerEnd + 4);
        while (request.body.size() < wanted) {
            const long got = receive(c, buffer, sizeof buffer);
            if (got <= 0) break;
            request.body.append(buffer, static_cast<size_t>(got));
        }
        std::string path = request.target;
        if (const size_t scheme = path.find("://"); scheme != std::string::npos)
            path = path.substr(std::min(path.find('/', scheme + 3), path.size()));
        path = path.substr(0, path.find('?'));
        std::lock_guard<std::mutex> guard(lock_);
        requests_.push_back(request);
        // An unrouted path keeps the shared 404 "not here" answer.
        if (const auto route = routes_.find(path); route != routes_.end()) found = route->second;
    }
    const LoopbackResponse& response = *found;
    if (complete) {
        std::string head =
            "HTTP/1.1 " + std::to_string(response.status) + " " + reasonOf(response.status) + "\r\n";
        // contentLength "auto" sends the real body size, an empty value sends no header, and any
        // other text is sent as it is.
        if (response.contentLength == "auto") {
            head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
        } else if (!response.contentLength.empty()) {
            head += "Content-Length: " + response.contentLength + "\r\n";
        }
        head += "Connection: close\r\n\r\n";
        bool ok = sendAll(c, head.data(), head.size());
        // pieceBytes 0 sends the body in one piece; otherwise each piece is followed by a pause of
        // pieceDelayMs, slept in 5 ms steps so stopping_ can cut it short. Example: a 10-byte body
        // with pieceBytes 4 goes as 4, 4 and 2 bytes.
        const size_t piece = response.pieceBytes ? response.pieceBytes : response.body.size();
        for (size_t at = 0; ok && at < response.body.size() && !stopping_.load(); at += piece) {
            ok = sendAll(c, response.body.data() + at, std::min(piece, response.body.size() - at));
            for (int waited = 0; ok && waited < response.pieceDelayMs && !stopping_.load(); waited += 5)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    if (c.ssl) {
        // A TLS close-notify is sent before serve closes the socket.
        SSL_shutdown(c.ssl);
        SSL_free(c.ssl);
        ERR_clear_error();
    }
}
