/*
 * Makes a fresh P-256 key and a certificate signed with that same key, keeps the certificate as
 * PEM text for the client, and loads both into a TLS server context. The constructor does all of
 * this in order, signing only after the last field is set. The object owns the context alone and
 * frees it at its end, so a pointer from serverContext() must not be used after that.
 */
#include "self_signed_tls.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace quelby::test {

namespace {

void addExtension(X509 *certificate, int nid, const char *value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension)
        throw std::runtime_error("cannot make a certificate extension");
    // -1 puts the extension after those already there. The certificate takes a copy, so this one
    // is still ours to free.
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

} // namespace

SelfSignedTls::SelfSignedTls()
{
    EVP_PKEY *key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    X509 *certificate = X509_new();
    if (!key || !certificate)
        throw std::runtime_error("cannot make a test key");
    // Versions count from zero: 2 stands for X.509 v3, the first that allows extensions.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME *name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(
        name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(certificate, name);
    addExtension(certificate, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(certificate, NID_subject_alt_name, "IP:127.0.0.1");
    X509_sign(certificate, key, EVP_sha256());

    BIO *pem = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(pem, certificate);
    char *data = nullptr;
    const long size = BIO_get_mem_data(pem, &data);
    // Copies the bytes, because `data` points into memory that goes with the BIO.
    _certificatePem = QByteArray(data, size);
    BIO_free(pem);

    _context = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(_context, certificate);
    SSL_CTX_use_PrivateKey(_context, key);
    // The context holds its own references to both, so these calls drop only the constructor's.
    X509_free(certificate);
    EVP_PKEY_free(key);
    if (SSL_CTX_check_private_key(_context) != 1)
        throw std::runtime_error("the test key does not fit its certificate");
}

SelfSignedTls::~SelfSignedTls()
{
    SSL_CTX_free(_context);
}

} // namespace quelby::test
