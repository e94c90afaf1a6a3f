#pragma once

// The cryptography of OPC UA's secured channels, on OpenSSL, and the only place that calls it: random bytes,
// SHA-1 thumbprints, HMAC-SHA256 and the P_SHA256 key derivation, AES-CBC, RSA signatures (PKCS#1 v1.5 with SHA-256)
// and RSA-OAEP encryption (SHA-1), X.509 certificates (reading, checking, making a self-signed one). Bytes travel as
// std::string. Every failure throws Error with a status of the BadSecurityChecksFailed or BadCertificate* family.

#include "UaTypes.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korva::opc::ua::crypto {

std::string randomBytes(size_t count);
std::string sha1(std::string_view data);
std::string hmacSha256(std::string_view key, std::string_view data);
// P_SHA256(secret, seed) of RFC 5246, the first `length` bytes.
std::string pSha256(std::string_view secret, std::string_view seed, size_t length);
// AES-CBC without padding, the key 16 or 32 bytes; data a whole number of 16-byte blocks.
std::string aesCbc(bool encrypt, std::string_view key, std::string_view iv, std::string_view data);
// Equal bytes, in a time that does not tell where they differ.
bool equal(std::string_view a, std::string_view b);
// Upper-case hexadecimal.
std::string hex(std::string_view bytes);

class PrivateKey
{
public:
    PrivateKey() = default;
    static PrivateKey generate(int bits);
    static PrivateKey fromPem(std::string_view pem);
    std::string pem() const;
    bool isNull() const { return !m_key; }
    size_t size() const; // bytes of the modulus

    std::string sign(std::string_view data) const; // RSA PKCS#1 v1.5, SHA-256
    // RSA-OAEP (SHA-1) in blocks of the key's size.
    std::string decrypt(std::string_view data) const;

private:
    friend class Certificate;
    std::shared_ptr<void> m_key; // EVP_PKEY
};

// An X.509 certificate, DER-encoded on the wire and on disk.
class Certificate
{
public:
    Certificate() = default;
    // Error(BadCertificateInvalid) when the bytes are not a DER certificate with an RSA key, possibly followed by
    // the DER certificates of its issuers (a server may send its chain so).
    static Certificate fromDer(std::string_view der);
    static Certificate fromPemOrDer(std::string_view bytes);
    // A self-signed application certificate: the application uri and host name in its alternative names,
    // usable for signatures, key and data encipherment, client and server authentication.
    static Certificate selfSigned(const PrivateKey &key, const std::string &commonName,
        const std::string &applicationUri, const std::string &hostName, int days);

    bool isNull() const { return m_der.empty(); }
    // The certificate alone.
    const std::string &der() const { return m_der; }
    // The bytes it came in, the issuers' included.
    const std::string &wire() const { return m_wire; }
    std::string thumbprint() const { return sha1(m_der); }
    std::string thumbprintHex() const { return hex(thumbprint()); }
    size_t keySize() const; // bytes of the public key's modulus
    std::string subject() const;
    std::string applicationUri() const; // the URI alternative name, empty when none
    int64_t notBefore() const; // seconds since 1970
    int64_t notAfter() const;
    bool matchesHost(const std::string &host) const; // a DNS or IP alternative name, or the common name
    bool matchesKey(const PrivateKey &key) const;

    bool verify(std::string_view data, std::string_view signature) const; // RSA PKCS#1 v1.5, SHA-256
    // RSA-OAEP (SHA-1) in blocks of the key's size less the padding's 42 bytes (the last one may be shorter).
    std::string encrypt(std::string_view data) const;

    bool operator==(const Certificate &other) const { return m_der == other.m_der; }

private:
    friend std::string untrustedReason(const Certificate &, const std::vector<Certificate> &);
    std::string m_der;
    std::string m_wire;
    std::shared_ptr<void> m_x509; // X509
    std::vector<std::shared_ptr<void>> m_issuers; // X509, as sent
    std::shared_ptr<void> m_key; // EVP_PKEY, the public key
};

// Whether `certificate` is trusted: itself in `trusted`, or issued by one of them (signature and validity checked
// by OpenSSL). Empty when trusted, else why not.
std::string untrustedReason(const Certificate &certificate, const std::vector<Certificate> &trusted);

} // namespace korva::opc::ua::crypto
