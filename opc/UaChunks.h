#pragma once

// The framing of opc.tcp: every message travels in chunks of at most the peer's buffer size, each with an 8-byte
// header (type, chunk kind "F" final, "C" continued, "A" abort, size). Secure-channel messages carry the channel,
// a security header and a sequence header before their part of the body. The channel's security (UaSecurity) seals
// each chunk sent and opens each chunk received; with security None nothing is signed or encrypted.

#include "UaMessages.h"
#include "UaSecurity.h"

#include <deque>
#include <map>
#include <optional>

namespace korva::opc::ua {

// One whole message from the server.
struct Message
{
    std::string type; // "ACK", "ERR", "OPN", "MSG" or "CLO"
    uint32_t channelId = 0;
    uint32_t tokenId = 0;
    uint32_t requestId = 0;
    std::string body; // for ACK and ERR what follows the header, else the reassembled service message
    // An abort chunk ends the message: the body is then empty and these say why.
    bool aborted = false;
    uint32_t abortCode = 0;
    std::string abortReason;
};

// Cuts the received byte stream into chunks and reassembles the messages. A chunk larger than the receive buffer,
// a message larger than the limit or with more chunks than allowed, an unknown chunk type or a sequence number out
// of order is an Error: the connection cannot be trusted after it.
//
// Only the answers to requests still awaited are kept: the chunks of any other request are checked and dropped, so
// a server cannot make the client hold parts of messages nobody waits for. At most kMaxAwaited requests are awaited
// at once; awaiting one more forgets the oldest.
class MessageAssembler
{
public:
    static constexpr size_t kMaxAwaited = 4;

    explicit MessageAssembler(const TransportLimits &limits = {});

    // The channel's security, which opens every secure-channel chunk from now on; none: security None. Not owned.
    void setSecurity(const ChannelSecurity *security) { m_security = security; }
    // The answer to requestId is awaited from now until it is returned (whole or aborted) or forgotten.
    void await(uint32_t requestId);
    void forget(uint32_t requestId);

    void append(std::string_view bytes);
    // The next whole message, or nothing until more bytes arrive.
    std::optional<Message> next();
    // Bytes received but not yet part of a whole message.
    size_t pending() const { return m_buffer.size() - m_offset; }

private:
    struct Partial
    {
        Message message;
        size_t chunks = 0;
    };
    std::optional<Message> chunk(std::string_view type, char kind, std::string_view whole);
    void checkSequence(uint32_t sequenceNumber);
    void drop(std::map<uint32_t, Partial>::iterator partial);

    TransportLimits m_limits;
    const ChannelSecurity *m_security = nullptr;
    std::string m_buffer;
    size_t m_offset = 0;
    std::map<uint32_t, Partial> m_partial;
    std::deque<uint32_t> m_awaited; // oldest first
    size_t m_partialBytes = 0;
    std::optional<uint32_t> m_lastSequence;
};

// Splits one service message into the chunks of a secure channel, each sealed by its security: the asymmetric
// header for "OPN", the current token for "MSG" and "CLO". sequenceNumber is the channel's counter, advanced per
// chunk. Error(BadRequestTooLarge) when the message exceeds the server's limits.
std::vector<std::string> encodeChunks(std::string_view type, uint32_t channelId, const ChannelSecurity &security,
    uint32_t &sequenceNumber, uint32_t requestId, std::string_view body, const TransportLimits &serverLimits);

} // namespace korva::opc::ua
