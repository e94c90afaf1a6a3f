/*
 * Wraps OpenSSL for the cryptography a secured UA channel needs: random bytes, SHA-1, HMAC-SHA256
 * and the P_SHA256 key derivation, AES-CBC without padding, RSA signatures with SHA-256, RSA-OAEP
 * encryption with SHA-1, and X.509 certificates. PrivateKey and Certificate keep their OpenSSL
 * objects in shared_ptr<void> handles whose deleters free them, and pkey() casts a handle back to
 * the key. Every library failure goes through require or fail, which throw Error carrying
 * OpenSSL's reason and leave the error queue empty. Certificates come from DER (possibly followed
 * by issuers), from PEM, or are made self-signed, and untrustedReason checks one against a list of
 * trusted certificates.
 */
#include "UaCrypto.h"

#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/sha.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <ctime>

namespace korva::opc::ua::crypto {

namespace {

// OAEP with SHA-1 takes 2 * 20 + 2 bytes of each block.
constexpr size_t kOaepOverhead = 42;

// Takes only the oldest queued OpenSSL error for the message, then clears the whole queue so a
// later failure does not report a stale cause. It always throws.
[[noreturn]] void fail(uint32_t code, const std::string &what)
{
    const unsigned long error = ERR_get_error();
    std::string text = what;
    if (error) {
        char detail[256];
        ERR_error_string_n(error, detail, sizeof detail);
        text += std::string(" (") + detail + ")";
    }
    ERR_clear_error();
    throw Error(code, text);
}

// Checks of library calls fail with BadSecurityChecksFailed, while problems with certificate or
// key content call fail with BadCertificateInvalid.
void require(bool ok, const char *what)
{
    if (!ok)
        fail(status::BadSecurityChecksFailed, what);
}

// Yields null for an empty handle, which modulusBytes turns into size 0.
EVP_PKEY *pkey(const std::shared_ptr<void> &key)
{
    return static_cast<EVP_PKEY *>(key.get());
}

// Takes over one key reference; EVP_PKEY_free runs when the last shared_ptr to it goes.
std::shared_ptr<void> own(EVP_PKEY *key)
{
    return std::shared_ptr<void>(key, [](void *p) { EVP_PKEY_free(static_cast<EVP_PKEY *>(p)); });
}

using PkeyContext = std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)>;
using MdContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

// One context serves every block of a message. OAEP with SHA-1 is what kOaepOverhead is sized for,
// so the two must change together.
PkeyContext oaepContext(EVP_PKEY *key, bool encrypt)
{
    PkeyContext context(EVP_PKEY_CTX_new(key, nullptr), EVP_PKEY_CTX_free);
    require(context != nullptr, "cannot use the RSA key");
    require((encrypt ? EVP_PKEY_encrypt_init(context.get()) : EVP_PKEY_decrypt_init(context.get())) > 0
            && EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_OAEP_PADDING) > 0
            && EVP_PKEY_CTX_set_rsa_oaep_md(context.get(), EVP_sha1()) > 0,
        "cannot set RSA-OAEP up");
    return context;
}

// For RSA this is the modulus length in bytes, e.g. 256 for a 2048-bit key. A null key gives 0,
// which decrypt rejects and encrypt fails through require.
size_t modulusBytes(EVP_PKEY *key)
{
    return key ? size_t(EVP_PKEY_get_size(key)) : 0;
}

// Reads the ASN.1 time as UTC and converts it with timegm into Unix seconds; an absent or
// unparsable time gives 0.
int64_t seconds(const ASN1_TIME *time)
{
    struct tm parts = {};
    if (!time || ASN1_TIME_to_tm(time, &parts) != 1)
        return 0;
    return int64_t(timegm(&parts));
}

// The BIO owns its buffer, so the text is copied out before the BIO is freed.
std::string bioText(BIO *bio)
{
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return std::string(data, size_t(size));
}

} // namespace

// Throws rather than return bytes the generator could not supply.
std::string randomBytes(size_t count)
{
    std::string bytes(count, '\0');
    require(RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), int(count)) == 1, "no random bytes");
    return bytes;
}

// Returns the raw 20-byte digest; hex() gives its text form.
std::string sha1(std::string_view data)
{
    std::string digest(20, '\0');
    SHA1(reinterpret_cast<const unsigned char *>(data.data()), data.size(),
        reinterpret_cast<unsigned char *>(digest.data()));
    return digest;
}

// Also requires that exactly 32 bytes were written, so the result never carries unfilled zeros.
std::string hmacSha256(std::string_view key, std::string_view data)
{
    std::string mac(32, '\0');
    unsigned int size = 0;
    require(HMAC(EVP_sha256(), key.data(), int(key.size()), reinterpret_cast<const unsigned char *>(data.data()),
                data.size(), reinterpret_cast<unsigned char *>(mac.data()), &size)
            && size == 32,
        "HMAC-SHA256 failed");
    return mac;
}

// A(1) = HMAC(secret, seed) and A(i+1) = HMAC(secret, A(i)); each output block is HMAC(secret,
// A(i) + seed). For length 80, three 32-byte blocks give 96 bytes, cut to 80. Length 0 returns an
// empty string.
std::string pSha256(std::string_view secret, std::string_view seed, size_t length)
{
    std::string out;
    std::string a = hmacSha256(secret, seed);
    while (out.size() < length) {
        std::string block = a;
        block.append(seed);
        out += hmacSha256(secret, block);
        a = hmacSha256(secret, a);
    }
    out.resize(length);
    return out;
}

// The caller pads: data must already be whole 16-byte blocks and the IV 16 bytes. A 16-byte key
// selects AES-128, a 32-byte key AES-256, and any other length throws.
std::string aesCbc(bool encrypt, std::string_view key, std::string_view iv, std::string_view data)
{
    if (data.size() % 16 != 0 || iv.size() != 16)
        throw Error(status::BadSecurityChecksFailed, "encrypted data not in whole blocks");
    const EVP_CIPHER *cipher = key.size() == 32 ? EVP_aes_256_cbc() : key.size() == 16 ? EVP_aes_128_cbc() : nullptr;
    require(cipher != nullptr, "wrong AES key length");
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    require(context
            && EVP_CipherInit_ex(context.get(), cipher, nullptr, reinterpret_cast<const unsigned char *>(key.data()),
                   reinterpret_cast<const unsigned char *>(iv.data()), encrypt ? 1 : 0)
                == 1,
        "cannot set AES up");
    // With padding off, the final step neither adds nor strips a block, so the output is exactly
    // as long as the input.
    EVP_CIPHER_CTX_set_padding(context.get(), 0);
    // The extra block is room for whatever the final step may write; the resize below trims to
    // what was actually written.
    std::string out(data.size() + 16, '\0');
    int written = 0, last = 0;
    require(EVP_CipherUpdate(context.get(), reinterpret_cast<unsigned char *>(out.data()), &written,
                reinterpret_cast<const unsigned char *>(data.data()), int(data.size()))
                == 1
            && EVP_CipherFinal_ex(context.get(), reinterpret_cast<unsigned char *>(out.data()) + written, &last) == 1,
        "AES failed");
    out.resize(size_t(written + last));
    return out;
}

// Compares in constant time for equal lengths; differing lengths return false at once.
bool equal(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Two upper-case digits per byte, high nibble first: the byte 0x3A gives "3A".
std::string hex(std::string_view bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const char c : bytes) {
        text += digits[uint8_t(c) >> 4];
        text += digits[uint8_t(c) & 15];
    }
    return text;
}

// bits is the modulus size, e.g. 2048 for a 256-byte key.
PrivateKey PrivateKey::generate(int bits)
{
    EVP_PKEY *key = EVP_RSA_gen(unsigned(bits));
    require(key != nullptr, "cannot make an RSA key");
    PrivateKey result;
    result.m_key = own(key);
    return result;
}

// Keys other than RSA are rejected, so size, sign and decrypt can assume RSA.
PrivateKey PrivateKey::fromPem(std::string_view pem)
{
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), int(pem.size())), BIO_free);
    EVP_PKEY *key = bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr;
    if (!key || EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA) {
        EVP_PKEY_free(key);
        fail(status::BadCertificateInvalid, "not an RSA private key");
    }
    PrivateKey result;
    result.m_key = own(key);
    return result;
}

// Writes the key in PEM without encrypting it.
std::string PrivateKey::pem() const
{
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    require(bio && PEM_write_bio_PrivateKey(bio.get(), pkey(m_key), nullptr, nullptr, 0, nullptr, nullptr) == 1,
        "cannot write the private key");
    return bioText(bio.get());
}

size_t PrivateKey::size() const
{
    return modulusBytes(pkey(m_key));
}

// Two passes: the first, with no output buffer, learns the signature length, and the second writes
// it. RSA here uses PKCS#1 v1.5 padding over a SHA-256 digest.
std::string PrivateKey::sign(std::string_view data) const
{
    MdContext context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    size_t size = 0;
    require(context && EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, pkey(m_key)) == 1
            && EVP_DigestSign(
                   context.get(), nullptr, &size, reinterpret_cast<const unsigned char *>(data.data()), data.size())
                == 1,
        "cannot sign");
    std::string signature(size, '\0');
    require(EVP_DigestSign(context.get(), reinterpret_cast<unsigned char *>(signature.data()), &size,
                reinterpret_cast<const unsigned char *>(data.data()), data.size())
            == 1,
        "cannot sign");
    signature.resize(size);
    return signature;
}

// The ciphertext must be whole modulus-size blocks, each decrypted alone and the plaintexts
// joined. With a 256-byte key, 512 bytes give two blocks of up to 214 plain bytes each. Empty data
// returns an empty string.
std::string PrivateKey::decrypt(std::string_view data) const
{
    const size_t block = size();
    if (block == 0 || data.size() % block != 0)
        throw Error(status::BadSecurityChecksFailed, "encrypted data not in whole blocks of the key");
    const PkeyContext context = oaepContext(pkey(m_key), false);
    std::string out;
    std::string plain(block, '\0');
    for (size_t at = 0; at < data.size(); at += block) {
        size_t size = plain.size();
        require(EVP_PKEY_decrypt(context.get(), reinterpret_cast<unsigned char *>(plain.data()), &size,
                    reinterpret_cast<const unsigned char *>(data.data() + at), block)
                == 1,
            "cannot decrypt");
        out.append(plain.data(), size);
    }
    return out;
}

// The input may be several DER certificates back to back. The first becomes the certificate and
// the rest go to m_issuers. m_der keeps only the first one's bytes, m_wire the whole input.
Certificate Certificate::fromDer(std::string_view der)
{
    const auto *begin = reinterpret_cast<const unsigned char *>(der.data());
    const auto *end = begin + der.size();
    const auto *p = begin;
    Certificate certificate;
    while (p < end) {
        // d2i_X509 moves p past the certificate it parsed, which both advances the loop and marks
        // where the first certificate ends.
        X509 *x509 = d2i_X509(nullptr, &p, long(end - p));
        if (!x509)
            fail(status::BadCertificateInvalid, "not a DER certificate");
        std::shared_ptr<void> owned(x509, [](void *x) { X509_free(static_cast<X509 *>(x)); });
        if (!certificate.m_x509) {
            certificate.m_x509 = std::move(owned);
            certificate.m_der = std::string(der.substr(0, size_t(p - begin)));
        } else {
            certificate.m_issuers.push_back(std::move(owned));
        }
    }
    if (!certificate.m_x509)
        fail(status::BadCertificateInvalid, "no certificate");
    // X509_get_pubkey hands back a new reference, which m_key then owns; a certificate without an
    // RSA key is refused.
    EVP_PKEY *key = X509_get_pubkey(static_cast<X509 *>(certificate.m_x509.get()));
    if (!key || EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA) {
        EVP_PKEY_free(key);
        fail(status::BadCertificateInvalid, "the certificate has no RSA key");
    }
    certificate.m_key = own(key);
    certificate.m_wire = std::string(der);
    return certificate;
}

// Only the first PEM certificate is read. It is re-encoded as DER and passed through fromDer, so
// both forms end with the same checks and fields.
Certificate Certificate::fromPemOrDer(std::string_view bytes)
{
    if (bytes.find("-----BEGIN CERTIFICATE-----") == std::string_view::npos)
        return fromDer(bytes);
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(bytes.data(), int(bytes.size())), BIO_free);
    X509 *x509 = bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr;
    if (!x509)
        fail(status::BadCertificateInvalid, "not a PEM certificate");
    unsigned char *der = nullptr;
    const int size = i2d_X509(x509, &der);
    X509_free(x509);
    if (size <= 0)
        fail(status::BadCertificateInvalid, "not a PEM certificate");
    const std::string bytesDer(reinterpret_cast<char *>(der), size_t(size));
    OPENSSL_free(der);
    return fromDer(bytesDer);
}

// Builds an X.509 v3 certificate (version field 2) with a random 64-bit serial, issuer equal to
// subject, and SAN, usage and constraint extensions. It is signed with SHA-256 by the same key and
// re-parsed through fromDer so it matches a loaded one.
Certificate Certificate::selfSigned(const PrivateKey &key, const std::string &commonName,
    const std::string &applicationUri, const std::string &hostName, int days)
{
    std::unique_ptr<X509, decltype(&X509_free)> x509(X509_new(), X509_free);
    require(x509 != nullptr, "cannot make a certificate");
    X509_set_version(x509.get(), 2);
    std::unique_ptr<BIGNUM, decltype(&BN_free)> serial(BN_new(), BN_free);
    require(serial && BN_rand(serial.get(), 64, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1
            && BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(x509.get())),
        "cannot number the certificate");
    // A minute back, for a server whose clock runs a little behind.
    X509_gmtime_adj(X509_getm_notBefore(x509.get()), -60);
    // Validity in seconds from now: 365 days gives 31,536,000.
    X509_gmtime_adj(X509_getm_notAfter(x509.get()), long(days) * 24 * 3600);
    X509_NAME *name = X509_get_subject_name(x509.get());
    X509_NAME_add_entry_by_txt(
        name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char *>(commonName.c_str()), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char *>("Korva"), -1, -1, 0);
    X509_set_issuer_name(x509.get(), name);
    X509_set_pubkey(x509.get(), pkey(key.m_key));

    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Subject and issuer are both this certificate, so the "hash" key identifier is taken from its
    // own public key.
    X509V3_set_ctx(&context, x509.get(), x509.get(), nullptr, nullptr, 0);
    // The subject alternative name carries the URI that applicationUri() reads back and the DNS
    // name that matchesHost checks.
    const std::string alternative = "URI:" + applicationUri + ",DNS:" + hostName;
    const std::pair<int, std::string> extensions[] = {
        { NID_basic_constraints, "critical,CA:FALSE" },
        { NID_key_usage, "critical,digitalSignature,nonRepudiation,keyEncipherment,dataEncipherment,keyCertSign" },
        { NID_ext_key_usage, "serverAuth,clientAuth" },
        { NID_subject_key_identifier, "hash" },
        { NID_subject_alt_name, alternative },
    };
    for (const auto &[nid, value] : extensions) {
        X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
        require(extension && X509_add_ext(x509.get(), extension, -1) == 1, "cannot add an extension");
        // X509_add_ext stores its own copy, so the built extension is freed on each pass.
        X509_EXTENSION_free(extension);
    }
    require(X509_sign(x509.get(), pkey(key.m_key), EVP_sha256()) > 0, "cannot sign the certificate");

    unsigned char *der = nullptr;
    const int size = i2d_X509(x509.get(), &der);
    require(size > 0, "cannot encode the certificate");
    const std::string bytes(reinterpret_cast<char *>(der), size_t(size));
    OPENSSL_free(der);
    return fromDer(bytes);
}

size_t Certificate::keySize() const
{
    return modulusBytes(pkey(m_key));
}

// One-line text of the subject name, or an empty string for an empty certificate.
std::string Certificate::subject() const
{
    if (!m_x509)
        return {};
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    X509_NAME_print_ex(bio.get(), X509_get_subject_name(static_cast<X509 *>(m_x509.get())), 0, XN_FLAG_ONELINE);
    return bioText(bio.get());
}

// Returns the first URI entry of the subject alternative name; empty when there is no certificate,
// no extension or no URI.
std::string Certificate::applicationUri() const
{
    if (!m_x509)
        return {};
    std::string uri;
    auto *names = static_cast<GENERAL_NAMES *>(
        X509_get_ext_d2i(static_cast<X509 *>(m_x509.get()), NID_subject_alt_name, nullptr, nullptr));
    for (int i = 0; names && i < sk_GENERAL_NAME_num(names) && uri.empty(); ++i) {
        const GENERAL_NAME *name = sk_GENERAL_NAME_value(names, i);
        if (name->type == GEN_URI)
            uri.assign(reinterpret_cast<const char *>(ASN1_STRING_get0_data(name->d.uniformResourceIdentifier)),
                size_t(ASN1_STRING_length(name->d.uniformResourceIdentifier)));
    }
    GENERAL_NAMES_free(names);
    return uri;
}

// Unix seconds, or 0 for an empty certificate or an unreadable time; notAfter behaves the same
// way.
int64_t Certificate::notBefore() const
{
    return m_x509 ? seconds(X509_get0_notBefore(static_cast<X509 *>(m_x509.get()))) : 0;
}

int64_t Certificate::notAfter() const
{
    return m_x509 ? seconds(X509_get0_notAfter(static_cast<X509 *>(m_x509.get()))) : 0;
}

// Tries host as an IP literal first, then as a DNS name; an empty certificate matches nothing.
bool Certificate::matchesHost(const std::string &host) const
{
    if (!m_x509)
        return false;
    auto *x509 = static_cast<X509 *>(m_x509.get());
    return X509_check_ip_asc(x509, host.c_str(), 0) == 1
        || X509_check_host(x509, host.c_str(), host.size(), 0, nullptr) == 1;
}

// Compares the public key with the private key's; false when either is empty.
bool Certificate::matchesKey(const PrivateKey &key) const
{
    return m_key && key.m_key && EVP_PKEY_eq(pkey(m_key), pkey(key.m_key)) == 1;
}

// Returns false on any failure instead of throwing, and clears the error queue so a rejected
// signature does not show up in a later fail() message.
bool Certificate::verify(std::string_view data, std::string_view signature) const
{
    MdContext context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    const bool ok = context && EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, pkey(m_key)) == 1
        && EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char *>(signature.data()), signature.size(),
               reinterpret_cast<const unsigned char *>(data.data()), data.size())
            == 1;
    ERR_clear_error();
    return ok;
}

// Splits the plaintext into chunks of the modulus size minus 42 and encrypts each into one full
// block. With a 256-byte key, chunks hold 214 bytes, so 300 bytes become 214 + 86 and give 512
// bytes. Empty data returns an empty string.
std::string Certificate::encrypt(std::string_view data) const
{
    const size_t block = keySize();
    require(block > kOaepOverhead, "the certificate's key is too short");
    const size_t plainBlock = block - kOaepOverhead;
    const PkeyContext context = oaepContext(pkey(m_key), true);
    std::string out;
    std::string cipher(block, '\0');
    for (size_t at = 0; at < data.size(); at += plainBlock) {
        size_t size = cipher.size();
        require(EVP_PKEY_encrypt(context.get(), reinterpret_cast<unsigned char *>(cipher.data()), &size,
                    reinterpret_cast<const unsigned char *>(data.data() + at), std::min(plainBlock, data.size() - at))
                == 1,
            "cannot encrypt");
        out.append(cipher.data(), size);
    }
    return out;
}

// Returns an empty string when the certificate chains to one of the trusted list, otherwise
// OpenSSL's reason text.
std::string untrustedReason(const Certificate &certificate, const std::vector<Certificate> &trusted)
{
    std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> store(X509_STORE_new(), X509_STORE_free);
    for (const auto &anchor : trusted)
        X509_STORE_add_cert(store.get(), static_cast<X509 *>(anchor.m_x509.get()));
    // A self-signed PLC certificate is its own anchor.
    X509_STORE_set_flags(store.get(), X509_V_FLAG_PARTIAL_CHAIN);
    // The issuers it came with may link it to a trusted one; they are trusted for nothing themselves.
    std::unique_ptr<STACK_OF(X509), void (*)(STACK_OF(X509) *)> issuers(
        sk_X509_new_null(), [](STACK_OF(X509) * stack) { sk_X509_free(stack); });
    // The stack only borrows these pointers: sk_X509_free releases the stack, and the certificates
    // stay owned by m_issuers.
    for (const auto &issuer : certificate.m_issuers)
        sk_X509_push(issuers.get(), static_cast<X509 *>(issuer.get()));
    std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> context(X509_STORE_CTX_new(), X509_STORE_CTX_free);
    if (!context
        || X509_STORE_CTX_init(context.get(), store.get(), static_cast<X509 *>(certificate.m_x509.get()), issuers.get())
            != 1)
        return "cannot check the certificate";
    const bool ok = X509_verify_cert(context.get()) == 1;
    // The error is read before the queue is cleared; when the check passes it is not used.
    const int error = X509_STORE_CTX_get_error(context.get());
    ERR_clear_error();
    return ok ? std::string() : X509_verify_cert_error_string(error);
}

} // namespace korva::opc::ua::crypto
