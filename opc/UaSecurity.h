#pragma once

// The security of one secure channel, apart from the protocol: the framing asks it to seal each chunk it sends and
// to open each chunk it receives, and the session asks it for its signatures and the password's encryption.
// Policies Basic256Sha256 and Aes128_Sha256_RsaOaep (RSA PKCS#1 v1.5 SHA-256 signatures, RSA-OAEP SHA-1,
// HMAC-SHA256, AES-256 or AES-128 CBC, P_SHA256 key derivation), modes None, Sign and SignAndEncrypt.
//
// The OpenSecureChannel chunks are signed with the client's key and encrypted for the server's certificate (in both
// secured modes); the others are signed, and in SignAndEncrypt encrypted, with keys derived from the nonces the two
// sides exchanged in OpenSecureChannel. After a renewal the keys of the previous token still open what the server
// sent before it switched.

#include "UaCrypto.h"

#include <map>

namespace korva::opc::ua {

enum class SecurityMode : int32_t { None = 1, Sign = 2, SignAndEncrypt = 3 };

struct SecurityPolicy
{
    const char *name; // as the station settings write it
    const char *uri;
    size_t encryptionKeyLength; // AES key, bytes; 0 for None
};
// The policy of that name or uri ("Basic256Sha256", "http://opcfoundation.org/UA/SecurityPolicy#Basic256Sha256"),
// nullptr when unknown.
const SecurityPolicy *findSecurityPolicy(std::string_view nameOrUri);
const SecurityPolicy &securityPolicyNone();
std::optional<SecurityMode> parseSecurityMode(std::string_view name);
const char *securityModeName(SecurityMode mode);

// The algorithm URIs of the session's signatures and the password's encryption.
constexpr char kRsaSha256Uri[] = "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256";
constexpr char kRsaOaepUri[] = "http://www.w3.org/2001/04/xmlenc#rsa-oaep";

class ChannelSecurity
{
public:
    // Security None.
    ChannelSecurity();
    // A secured channel: the client's certificate and key, the server's certificate (already checked for trust).
    ChannelSecurity(const SecurityPolicy &policy, SecurityMode mode, crypto::Certificate clientCertificate,
        crypto::PrivateKey clientKey, crypto::Certificate serverCertificate);

    const SecurityPolicy &policy() const { return *m_policy; }
    SecurityMode mode() const { return m_mode; }
    bool secured() const { return m_mode != SecurityMode::None; }

    // The asymmetric security header of "OPN": policy, client certificate, server certificate's thumbprint.
    std::string asymmetricHeader() const;
    // Checks the one the server sent: Error(BadSecurityChecksFailed) when it names another policy, another
    // certificate than the server's or another than ours.
    void checkAsymmetricHeader(
        std::string_view policyUri, std::string_view senderCertificate, std::string_view receiverThumbprint) const;

    // A fresh client nonce for an OpenSecureChannel request (empty with None); kept for its answer.
    std::string newClientNonce();
    // The server's answer: keys for its token.
    void setToken(uint32_t tokenId, std::string_view serverNonce);
    uint32_t tokenId() const { return m_tokenId; }

    // The most body bytes one chunk of that size can carry, its headers up to the sequence header taking headerSize.
    size_t maxBodySize(std::string_view type, size_t chunkSize, size_t headerSize) const;
    // A chunk laid out in the clear (the message header, its size still unset, the security header, the sequence
    // header and the body part): padded, signed and encrypted as the channel requires, its size set.
    std::string seal(std::string_view type, std::string chunk, size_t headerSize) const;
    // A received chunk: decrypted, its signature checked (Error(BadSecurityChecksFailed) when it fails); the
    // sequence header and body part. tokenId for "MSG" and "CLO" chunks.
    std::string open(std::string_view type, uint32_t tokenId, std::string_view chunk, size_t headerSize) const;

    // For the session: the signature of data with the client's key, and the check of one by the server's certificate.
    std::string sign(std::string_view data) const { return m_clientKey.sign(data); }
    bool verifyServer(std::string_view data, std::string_view signature) const
    {
        return m_serverCertificate.verify(data, signature);
    }
    const crypto::Certificate &clientCertificate() const { return m_clientCertificate; }
    const crypto::Certificate &serverCertificate() const { return m_serverCertificate; }

private:
    struct Keys
    {
        std::string signing, encrypting, iv;
    };
    struct TokenKeys
    {
        Keys client, server;
    };
    Keys derive(std::string_view secret, std::string_view seed) const;
    const TokenKeys &keysOf(uint32_t tokenId) const;
    bool encryptsSymmetric() const { return m_mode == SecurityMode::SignAndEncrypt; }

    const SecurityPolicy *m_policy;
    SecurityMode m_mode = SecurityMode::None;
    crypto::Certificate m_clientCertificate;
    crypto::PrivateKey m_clientKey;
    crypto::Certificate m_serverCertificate;
    std::string m_clientNonce;
    uint32_t m_tokenId = 0;
    std::map<uint32_t, TokenKeys> m_keys; // the current token's and the previous one's
};

// The secret of a UserNameIdentityToken as OPC UA wants it: length, password and server nonce, encrypted with the
// server certificate's key (RSA-OAEP).
std::string encryptSecret(
    const crypto::Certificate &serverCertificate, std::string_view secret, std::string_view serverNonce);

} // namespace korva::opc::ua
