/*
 * Protects and checks the chunks of an OPC UA secure channel under a policy from a fixed table.
 * ChannelSecurity keeps the certificates, the client's key, the client nonce and the symmetric
 * keys of each token. The order of calls matters: newClientNonce before the OpenSecureChannel
 * request is encoded, setToken with the server's nonce from its response, and only then seal and
 * open for other chunk types, which look up the keys of a token. OPN chunks are signed and
 * encrypted with RSA, and other chunks with the token's HMAC and AES keys. On a channel without
 * security seal only sets the size and open only strips the headers.
 */
#include "UaSecurity.h"

#include "UaBinary.h"

namespace korva::opc::ua {

namespace {

constexpr size_t kSigningKeyLength = 32;
constexpr size_t kNonceLength = 32;
constexpr size_t kAesBlock = 16;
constexpr size_t kHmacSize = 32;
// The sequence number and request id in front of every body.
constexpr size_t kSequenceHeaderSize = 8;
// RSA-OAEP with SHA-1 takes twice the 20-byte hash plus 2 bytes from each block.
constexpr size_t kOaepOverhead = 42;

// The third field is the AES key length in bytes; 0 marks the policy without security.
constexpr SecurityPolicy kPolicies[] = {
    { "None", "http://opcfoundation.org/UA/SecurityPolicy#None", 0 },
    { "Basic256Sha256", "http://opcfoundation.org/UA/SecurityPolicy#Basic256Sha256", 32 },
    { "Aes128_Sha256_RsaOaep", "http://opcfoundation.org/UA/SecurityPolicy#Aes128_Sha256_RsaOaep", 16 },
};

[[noreturn]] void refuse(const std::string &what)
{
    throw Error(status::BadSecurityChecksFailed, what);
}

bool asymmetric(std::string_view type)
{
    return type == "OPN";
}

// The padding of OPC UA's secure conversation: its size byte, as many bytes of that value, and the size's high byte
// when the encryption block is larger than 256 bytes.
void pad(std::string &chunk, size_t padding, bool extra)
{
    // Example: padding 5 adds six bytes 0x05, the size byte included; with extra, a seventh byte
    // 0x00 follows.
    chunk.append(padding + 1, char(padding & 0xFF));
    if (extra)
        chunk.push_back(char(padding >> 8));
}

// The padding at the end of `plain` (which ends before the signature): its whole length, checked.
size_t paddingLength(std::string_view plain, size_t headerSize, bool extra)
{
    if (plain.size() < headerSize + kSequenceHeaderSize + (extra ? 2 : 1))
        refuse("a chunk too short for its padding");
    size_t padding = uint8_t(plain.back());
    size_t end = plain.size();
    if (extra) {
        // With the extra byte, the last byte is the high byte of the size and the one before it
        // the low byte; e.g. 0x01 then 0x05 gives 261.
        padding = padding << 8 | uint8_t(plain[end - 2]);
        end -= 1;
    }
    const size_t total = padding + 1 + (extra ? 1 : 0);
    if (plain.size() < headerSize + kSequenceHeaderSize + total)
        refuse("a chunk's padding longer than the chunk");
    // Checks the padding bytes and the size byte just before the high byte; all must equal the
    // size's low byte.
    for (size_t i = end - padding - 1; i < end; ++i)
        if (uint8_t(plain[i]) != (padding & 0xFF))
            refuse("a chunk with a malformed padding");
    return total;
}

} // namespace

// Matches either the short name or the full uri; nullptr when neither is known.
const SecurityPolicy *findSecurityPolicy(std::string_view nameOrUri)
{
    for (const auto &policy : kPolicies)
        if (nameOrUri == policy.name || nameOrUri == policy.uri)
            return &policy;
    return nullptr;
}

const SecurityPolicy &securityPolicyNone()
{
    return kPolicies[0];
}

std::optional<SecurityMode> parseSecurityMode(std::string_view name)
{
    if (name == "None")
        return SecurityMode::None;
    if (name == "Sign")
        return SecurityMode::Sign;
    if (name == "SignAndEncrypt")
        return SecurityMode::SignAndEncrypt;
    return std::nullopt;
}

const char *securityModeName(SecurityMode mode)
{
    switch (mode) {
    case SecurityMode::Sign:
        return "Sign";
    case SecurityMode::SignAndEncrypt:
        return "SignAndEncrypt";
    case SecurityMode::None:
        break;
    }
    return "None";
}

ChannelSecurity::ChannelSecurity()
    : m_policy(&securityPolicyNone())
{ }

ChannelSecurity::ChannelSecurity(const SecurityPolicy &policy, SecurityMode mode, crypto::Certificate clientCertificate,
    crypto::PrivateKey clientKey, crypto::Certificate serverCertificate)
    : m_policy(&policy)
    , m_mode(mode)
    , m_clientCertificate(std::move(clientCertificate))
    , m_clientKey(std::move(clientKey))
    , m_serverCertificate(std::move(serverCertificate))
{
    // Only the policy without security has a zero key length, so this rejects it in any mode.
    if (mode == SecurityMode::None || policy.encryptionKeyLength == 0)
        throw Error(status::BadSecurityPolicyRejected, "a secured channel needs a policy and a mode other than None");
    if (m_clientCertificate.isNull() || m_clientKey.isNull() || m_serverCertificate.isNull())
        throw Error(status::BadCertificateInvalid, "a secured channel needs both certificates and the client's key");
    // The policies take keys of 2048 to 4096 bits.
    for (const size_t bytes : { m_clientKey.size(), m_serverCertificate.keySize() })
        if (bytes < 256 || bytes > 512)
            throw Error(status::BadCertificateInvalid, "an RSA key outside the policy's 2048 to 4096 bits");
}

// Without security, the certificate and thumbprint go out as null byte strings.
std::string ChannelSecurity::asymmetricHeader() const
{
    Encoder e;
    e.string(m_policy->uri);
    if (secured()) {
        e.byteString(m_clientCertificate.der());
        e.byteString(m_serverCertificate.thumbprint());
    } else {
        e.nullByteString();
        e.nullByteString();
    }
    return std::move(e.bytes());
}

void ChannelSecurity::checkAsymmetricHeader(
    std::string_view policyUri, std::string_view senderCertificate, std::string_view receiverThumbprint) const
{
    if (policyUri != m_policy->uri)
        refuse("the server answered with another security policy: " + std::string(policyUri));
    if (!secured())
        return;
    // The comparison is against the bytes the endpoint gave, chain included, so a server sending
    // its chain must send the same bytes.
    if (senderCertificate != m_serverCertificate.wire())
        refuse("the server signed with the certificate " + crypto::hex(crypto::sha1(senderCertificate))
            + ", not its endpoint's " + m_serverCertificate.thumbprintHex());
    if (receiverThumbprint != m_clientCertificate.thumbprint())
        refuse("the server encrypted for another certificate than this client's");
}

std::string ChannelSecurity::newClientNonce()
{
    // Must come before setToken, which derives the keys from this nonce; without security it is
    // cleared.
    m_clientNonce = secured() ? crypto::randomBytes(kNonceLength) : std::string();
    return m_clientNonce;
}

ChannelSecurity::Keys ChannelSecurity::derive(std::string_view secret, std::string_view seed) const
{
    const size_t encrypting = m_policy->encryptionKeyLength;
    // Example: Basic256Sha256 asks for 32 + 32 + 16 = 80 bytes, split into signing key, encryption
    // key and IV; Aes128_Sha256_RsaOaep asks for 64.
    const std::string bytes = crypto::pSha256(secret, seed, kSigningKeyLength + encrypting + kAesBlock);
    return Keys { bytes.substr(0, kSigningKeyLength), bytes.substr(kSigningKeyLength, encrypting),
        bytes.substr(kSigningKeyLength + encrypting) };
}

void ChannelSecurity::setToken(uint32_t tokenId, std::string_view serverNonce)
{
    if (secured()) {
        if (serverNonce.size() != kNonceLength)
            throw Error(status::BadNonceInvalid, "the server's nonce has the wrong length");
        // The client's keys take the server nonce as secret and the client nonce as seed; the
        // server's keys swap them.
        TokenKeys keys { derive(serverNonce, m_clientNonce), derive(m_clientNonce, serverNonce) };
        // The previous token's keys stay for what the server sent under it; any older goes.
        for (auto it = m_keys.begin(); it != m_keys.end();)
            it = it->first == m_tokenId ? std::next(it) : m_keys.erase(it);
        m_keys[tokenId] = std::move(keys);
    }
    // Without security no keys are stored, and only the token id is recorded.
    m_tokenId = tokenId;
}

const ChannelSecurity::TokenKeys &ChannelSecurity::keysOf(uint32_t tokenId) const
{
    const auto found = m_keys.find(tokenId);
    if (found == m_keys.end())
        throw Error(status::BadSecureChannelTokenUnknown, "a chunk under an unknown token");
    return found->second;
}

// Gives the largest body that fits in a chunk after headers, sequence header, padding and
// signature. Example with encryption: chunk 65536, header 24: room 65512, rounded down to blocks
// 65504, less 33 and 8 gives 65463. Zero when nothing fits.
size_t ChannelSecurity::maxBodySize(std::string_view type, size_t chunkSize, size_t headerSize) const
{
    if (chunkSize <= headerSize)
        return 0;
    const size_t room = chunkSize - headerSize;
    size_t plain = room;
    size_t trailer = 0;
    if (!secured()) {
        trailer = 0;
    } else if (asymmetric(type)) {
        const size_t block = m_serverCertificate.keySize();
        // Only whole RSA blocks count, each carrying 42 bytes fewer than the key size; e.g.
        // 256-byte blocks carry 214.
        plain = room / block * (block - kOaepOverhead);
        trailer = m_clientKey.size() + (block > 256 ? 2 : 1);
    } else if (encryptsSymmetric()) {
        plain = room / kAesBlock * kAesBlock;
        trailer = kHmacSize + 1;
    } else {
        trailer = kHmacSize;
    }
    return plain > trailer + kSequenceHeaderSize ? plain - trailer - kSequenceHeaderSize : 0;
}

std::string ChannelSecurity::seal(std::string_view type, std::string chunk, size_t headerSize) const
{
    // Writes the size little-endian into bytes 4 to 7 of the message header.
    const auto setSize = [&](size_t size) {
        for (int i = 0; i < 4; ++i)
            chunk[size_t(4 + i)] = char((size >> (8 * i)) & 0xFF);
    };
    if (!secured()) {
        setSize(chunk.size());
        return chunk;
    }
    if (asymmetric(type)) {
        const size_t block = m_serverCertificate.keySize();
        const size_t plainBlock = block - kOaepOverhead;
        const bool extra = block > 256;
        const size_t signature = m_clientKey.size();
        // Counts what will be encrypted: body, padding size byte(s), signature. Example: 256-byte
        // key and a 100-byte body give 357, padding 71, 428 bytes, two blocks of 214, so the size
        // is the header plus 512.
        const size_t used = chunk.size() - headerSize + (extra ? 2 : 1) + signature;
        const size_t padding = (plainBlock - used % plainBlock) % plainBlock;
        pad(chunk, padding, extra);
        // The size must be final before signing, because the signature covers the header too.
        setSize(headerSize + (used + padding) / plainBlock * block);
        chunk += m_clientKey.sign(chunk);
        // Only the bytes after the asymmetric header are encrypted; the header stays readable.
        return chunk.substr(0, headerSize) + m_serverCertificate.encrypt(std::string_view(chunk).substr(headerSize));
    }
    // Outgoing chunks always use the current token's client keys.
    const Keys &keys = keysOf(m_tokenId).client;
    if (!encryptsSymmetric()) {
        setSize(chunk.size() + kHmacSize);
        chunk += crypto::hmacSha256(keys.signing, chunk);
        return chunk;
    }
    // Example: a 40-byte body gives 73, padding 7, 80 bytes, five AES blocks.
    const size_t used = chunk.size() - headerSize + 1 + kHmacSize;
    const size_t padding = (kAesBlock - used % kAesBlock) % kAesBlock;
    pad(chunk, padding, false);
    setSize(chunk.size() + kHmacSize);
    chunk += crypto::hmacSha256(keys.signing, chunk);
    return chunk.substr(0, headerSize)
        + crypto::aesCbc(true, keys.encrypting, keys.iv, std::string_view(chunk).substr(headerSize));
}

// Returns the body with its sequence header, after the headers; the signature is checked before
// the padding is read.
std::string ChannelSecurity::open(
    std::string_view type, uint32_t tokenId, std::string_view chunk, size_t headerSize) const
{
    if (chunk.size() < headerSize)
        refuse("a chunk shorter than its headers");
    if (!secured())
        return std::string(chunk.substr(headerSize));
    std::string plain;
    size_t signature = 0;
    bool padded = false, extra = false;
    if (asymmetric(type)) {
        plain = std::string(chunk.substr(0, headerSize)) + m_clientKey.decrypt(chunk.substr(headerSize));
        // The signature has the length of the server's modulus, and the padding takes the extra
        // byte when the client's key, whose blocks were encrypted, exceeds 256 bytes.
        signature = m_serverCertificate.keySize();
        padded = true;
        extra = m_clientKey.size() > 256;
        if (plain.size() < headerSize + signature)
            refuse("a chunk shorter than its signature");
        if (!m_serverCertificate.verify(std::string_view(plain).substr(0, plain.size() - signature),
                std::string_view(plain).substr(plain.size() - signature)))
            refuse("a chunk whose signature is not the server's");
    } else {
        // Uses the keys of the chunk's own token, so chunks sent under the previous token still
        // open after a renewal.
        const Keys &keys = keysOf(tokenId).server;
        if (encryptsSymmetric()) {
            plain = std::string(chunk.substr(0, headerSize))
                + crypto::aesCbc(false, keys.encrypting, keys.iv, chunk.substr(headerSize));
            padded = true;
        } else {
            plain = std::string(chunk);
        }
        signature = kHmacSize;
        if (plain.size() < headerSize + signature)
            refuse("a chunk shorter than its signature");
        const std::string expected
            = crypto::hmacSha256(keys.signing, std::string_view(plain).substr(0, plain.size() - signature));
        // Compares with crypto::equal so the time spent does not reveal where the HMAC differs.
        if (!crypto::equal(std::string_view(plain).substr(plain.size() - signature), expected))
            refuse("a chunk whose signature is not the server's");
    }
    plain.resize(plain.size() - signature);
    if (padded)
        plain.resize(plain.size() - paddingLength(plain, headerSize, extra));
    if (plain.size() < headerSize + kSequenceHeaderSize)
        refuse("a chunk without its sequence header");
    return plain.substr(headerSize);
}

// Encrypts a secret in the layout length, secret, nonce; the length counts the secret and nonce
// but not itself. Example: 8 bytes and a 32-byte nonce give the length 40 and 44 bytes encrypted
// with the server's public key.
std::string encryptSecret(
    const crypto::Certificate &serverCertificate, std::string_view secret, std::string_view serverNonce)
{
    Encoder e;
    e.uint32(uint32_t(secret.size() + serverNonce.size()));
    e.raw(secret);
    e.raw(serverNonce);
    return serverCertificate.encrypt(e.bytes());
}

} // namespace korva::opc::ua
