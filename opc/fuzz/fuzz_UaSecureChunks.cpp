// The receiving side of a secured channel, fed what a server, or anything posing as one, might send: chunk headers
// and asymmetric security headers of any content, then chunks that carry a valid signature (computed here with the
// server's keys, as a server would) over a sequence header, body and padding of any content, so that the padding,
// the sequence numbers and the reassembly behind the signature are reached too. It must never crash, read out of
// bounds or allocate without bound; refusing with ua::Error is the expected way out.
//
// The first byte chooses the policy, the mode and the way in.

#include "UaChunks.h"

using namespace korva::opc;

namespace {

constexpr uint32_t kToken = 7;
const std::string kClientNonce(32, 'c');
const std::string kServerNonce(32, 's');

struct Channel
{
    ua::ChannelSecurity client;
    std::string signingKey, encryptingKey, iv; // the server's
};

// One channel per policy and mode, made once: keys are slow to make.
Channel &channel(int index)
{
    static const ua::crypto::PrivateKey clientKey = ua::crypto::PrivateKey::generate(2048);
    static const ua::crypto::PrivateKey serverKey = ua::crypto::PrivateKey::generate(2048);
    static const auto clientCertificate
        = ua::crypto::Certificate::selfSigned(clientKey, "client", "urn:fuzz:client", "localhost", 30);
    static const auto serverCertificate
        = ua::crypto::Certificate::selfSigned(serverKey, "server", "urn:fuzz:server", "localhost", 30);
    static Channel *channels[4] = {};
    if (!channels[index]) {
        const auto *policy = ua::findSecurityPolicy(index & 1 ? "Aes128_Sha256_RsaOaep" : "Basic256Sha256");
        const auto mode = index & 2 ? ua::SecurityMode::SignAndEncrypt : ua::SecurityMode::Sign;
        auto *made = new Channel { ua::ChannelSecurity(*policy, mode, clientCertificate, clientKey, serverCertificate),
            {}, {}, {} };
        // The client's nonce is random; the server's keys follow from it as OPC UA's secure conversation derives them.
        const std::string clientNonce = made->client.newClientNonce();
        made->client.setToken(kToken, kServerNonce);
        const size_t length = policy->encryptionKeyLength;
        const std::string keys = ua::crypto::pSha256(clientNonce, kServerNonce, 32 + length + 16);
        made->signingKey = keys.substr(0, 32);
        made->encryptingKey = keys.substr(32, length);
        made->iv = keys.substr(32 + length);
        channels[index] = made;
    }
    return *channels[index];
}

void feed(const Channel &channel, std::string_view bytes)
{
    ua::MessageAssembler assembler;
    assembler.setSecurity(&channel.client);
    for (const uint32_t requestId : { 1u, 2u, 3u, 9u })
        assembler.await(requestId);
    assembler.append(bytes);
    while (assembler.next()) { }
}

// A chunk of "MSG" whose content after the token is the input, signed (and encrypted) with the server's keys.
std::string signedChunk(const Channel &channel, char kind, std::string_view content)
{
    const bool encrypt = channel.client.mode() == ua::SecurityMode::SignAndEncrypt;
    std::string plain(content);
    if (encrypt)
        plain.resize((plain.size() + 15) / 16 * 16); // with the 32-byte signature, whole blocks
    ua::Encoder e;
    e.raw("MSG");
    e.byte(uint8_t(kind));
    e.uint32(uint32_t(16 + plain.size() + 32));
    e.uint32(5);
    e.uint32(kToken);
    e.raw(plain);
    std::string chunk = std::move(e.bytes());
    chunk += ua::crypto::hmacSha256(channel.signingKey, chunk);
    if (!encrypt)
        return chunk;
    return chunk.substr(0, 16)
        + ua::crypto::aesCbc(true, channel.encryptingKey, channel.iv, std::string_view(chunk).substr(16));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char *>(data) + 1, size - 1);
    const Channel &secured = channel(data[0] & 3);
    try {
        if (data[0] & 4) {
            // Up to three signed chunks, the input cut where it holds a 0xFF byte.
            std::string stream;
            size_t at = 0;
            for (int i = 0; i < 3 && at <= bytes.size(); ++i) {
                const size_t end = std::min(bytes.find('\xFF', at), bytes.size());
                stream += signedChunk(secured, i == 2 || end == bytes.size() ? 'F' : 'C', bytes.substr(at, end - at));
                at = end + 1;
            }
            feed(secured, stream);
        } else {
            feed(secured, bytes);
        }
    } catch (const ua::Error &) {
        // Refused: the connection would be closed.
    }
    return 0;
}
