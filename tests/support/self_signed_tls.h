#pragma once

#include <QByteArray>

using SSL_CTX = struct ssl_ctx_st;

namespace quelby::test {

// A key and a self-signed certificate for 127.0.0.1, made when the test runs
// (no key is ever kept with the sources), and a TLS server context that
// presents them.
class SelfSignedTls
{
public:
    SelfSignedTls();
    ~SelfSignedTls();
    SelfSignedTls(const SelfSignedTls &) = delete;
    SelfSignedTls &operator=(const SelfSignedTls &) = delete;

    // The certificate, for the client to trust.
    QByteArray certificatePem() const { return _certificatePem; }
    SSL_CTX *serverContext() const { return _context; }

private:
    QByteArray _certificatePem;
    SSL_CTX *_context = nullptr;
};

} // namespace quelby::test
