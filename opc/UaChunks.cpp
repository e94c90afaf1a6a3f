#include "UaChunks.h"

#include <algorithm>

namespace korva::opc::ua {

namespace {

constexpr size_t kHeaderSize = 8;
// Sequence numbers wrap to a small number once they pass this value.
constexpr uint32_t kSequenceWrapFrom = 4294966271u;
constexpr uint32_t kSequenceWrapTo = 1024;

[[noreturn]] void violation(uint32_t code, const std::string &what)
{
    throw Error(code, "protocol violation: " + what);
}

bool isKnownType(std::string_view type)
{
    return type == "ACK" || type == "ERR" || type == "OPN" || type == "MSG" || type == "CLO";
}

} // namespace

MessageAssembler::MessageAssembler(const TransportLimits &limits)
    : m_limits(limits)
{ }

void MessageAssembler::await(uint32_t requestId)
{
    if (std::find(m_awaited.begin(), m_awaited.end(), requestId) != m_awaited.end())
        return;
    if (m_awaited.size() >= kMaxAwaited)
        forget(m_awaited.front());
    m_awaited.push_back(requestId);
}

void MessageAssembler::forget(uint32_t requestId)
{
    m_awaited.erase(std::remove(m_awaited.begin(), m_awaited.end(), requestId), m_awaited.end());
    if (auto found = m_partial.find(requestId); found != m_partial.end())
        drop(found);
}

void MessageAssembler::drop(std::map<uint32_t, Partial>::iterator partial)
{
    m_partialBytes -= partial->second.message.body.size();
    m_partial.erase(partial);
}

void MessageAssembler::append(std::string_view bytes)
{
    if (m_offset > 0 && m_offset >= m_buffer.size() / 2) {
        m_buffer.erase(0, m_offset);
        m_offset = 0;
    }
    m_buffer.append(bytes);
}

std::optional<Message> MessageAssembler::next()
{
    while (pending() >= kHeaderSize) {
        const std::string_view header(m_buffer.data() + m_offset, kHeaderSize);
        const std::string_view type = header.substr(0, 3);
        const char kind = header[3];
        if (!isKnownType(type))
            violation(status::BadTcpMessageTypeInvalid, "unknown message type");
        const uint32_t size = Decoder(header.substr(4)).uint32();
        if (size < kHeaderSize)
            violation(status::BadTcpMessageTypeInvalid, "chunk shorter than its header");
        if (size > m_limits.receiveBufferSize)
            violation(status::BadTcpMessageTooLarge, "chunk larger than the receive buffer");
        if (pending() < size)
            return std::nullopt;
        const std::string_view whole(m_buffer.data() + m_offset, size);
        m_offset += size;
        if (auto message = chunk(type, kind, whole))
            return message;
    }
    return std::nullopt;
}

void MessageAssembler::checkSequence(uint32_t sequenceNumber)
{
    if (m_lastSequence) {
        const uint32_t last = *m_lastSequence;
        const bool wrapped = last > kSequenceWrapFrom && sequenceNumber < kSequenceWrapTo;
        if (sequenceNumber != last + 1 && !wrapped)
            violation(status::BadSequenceNumberInvalid, "sequence number out of order");
    }
    m_lastSequence = sequenceNumber;
}

std::optional<Message> MessageAssembler::chunk(std::string_view type, char kind, std::string_view whole)
{
    const std::string_view payload = whole.substr(kHeaderSize);
    if (type == "ACK" || type == "ERR") {
        if (kind != 'F')
            violation(status::BadTcpMessageTypeInvalid, "transport message in several chunks");
        Message message;
        message.type = std::string(type);
        message.body = std::string(payload);
        return message;
    }

    Decoder header(payload);
    const uint32_t channelId = header.uint32();
    uint32_t tokenId = 0;
    if (type == "OPN") {
        const std::string policyUri = header.string();
        const std::string senderCertificate = header.byteString();
        const std::string receiverThumbprint = header.byteString();
        if (m_security)
            m_security->checkAsymmetricHeader(policyUri, senderCertificate, receiverThumbprint);
    } else {
        tokenId = header.uint32();
    }
    const size_t headerSize = kHeaderSize + header.position();
    const std::string plain
        = m_security ? m_security->open(type, tokenId, whole, headerSize) : std::string(whole.substr(headerSize));
    Decoder d(plain);
    checkSequence(d.uint32());
    const uint32_t requestId = d.uint32();
    const std::string_view part = d.take(d.remaining());

    if (kind != 'C' && kind != 'F' && kind != 'A')
        violation(status::BadTcpMessageTypeInvalid, "unknown chunk kind");
    if (std::find(m_awaited.begin(), m_awaited.end(), requestId) == m_awaited.end())
        return std::nullopt; // nobody waits for it (a late answer to a request given up)

    auto found = m_partial.find(requestId);
    if (found == m_partial.end()) {
        Partial partial;
        partial.message.type = std::string(type);
        partial.message.channelId = channelId;
        partial.message.tokenId = tokenId;
        partial.message.requestId = requestId;
        found = m_partial.emplace(requestId, std::move(partial)).first;
    } else if (found->second.message.type != type) {
        violation(status::BadTcpMessageTypeInvalid, "chunks of one request with different types");
    }
    Partial &partial = found->second;

    switch (kind) {
    case 'C':
    case 'F': {
        ++partial.chunks;
        if (m_limits.maxChunkCount && partial.chunks > m_limits.maxChunkCount)
            violation(status::BadTcpMessageTooLarge, "message in too many chunks");
        // Every unfinished message together stays within one message's limit.
        if (m_partialBytes + part.size() > m_limits.maxMessageSize)
            violation(status::BadTcpMessageTooLarge, "message larger than the limit");
        partial.message.body.append(part);
        m_partialBytes += part.size();
        if (kind == 'C')
            return std::nullopt;
        break;
    }
    case 'A': {
        Decoder abort(part);
        partial.message.aborted = true;
        partial.message.abortCode = abort.uint32();
        partial.message.abortReason = abort.string();
        m_partialBytes -= partial.message.body.size();
        partial.message.body.clear();
        break;
    }
    default:
        violation(status::BadTcpMessageTypeInvalid, "unknown chunk kind");
    }
    Message message = std::move(partial.message);
    m_partialBytes -= message.body.size();
    m_partial.erase(found);
    forget(requestId);
    return message;
}

std::vector<std::string> encodeChunks(std::string_view type, uint32_t channelId, const ChannelSecurity &security,
    uint32_t &sequenceNumber, uint32_t requestId, std::string_view body, const TransportLimits &serverLimits)
{
    std::string securityHeader;
    if (type == "OPN") {
        securityHeader = security.asymmetricHeader();
    } else {
        Encoder token;
        token.uint32(security.tokenId());
        securityHeader = std::move(token.bytes());
    }
    const size_t headerSize = kHeaderSize + 4 + securityHeader.size();
    const size_t chunkSize = serverLimits.receiveBufferSize ? serverLimits.receiveBufferSize : 8192;
    const size_t maxPart = security.maxBodySize(type, chunkSize, headerSize);
    if (maxPart == 0)
        throw Error(status::BadRequestTooLarge, "the server's buffer is too small");
    const size_t count = body.empty() ? 1 : (body.size() + maxPart - 1) / maxPart;
    if ((serverLimits.maxMessageSize && body.size() + headerSize + 8 > serverLimits.maxMessageSize)
        || (serverLimits.maxChunkCount && count > serverLimits.maxChunkCount))
        throw Error(status::BadRequestTooLarge, "request larger than the server accepts");

    std::vector<std::string> chunks;
    for (size_t i = 0; i < count; ++i) {
        const std::string_view part = body.substr(i * maxPart, maxPart);
        Encoder e;
        e.raw(type);
        e.byte(uint8_t(i + 1 == count ? 'F' : 'C'));
        e.uint32(0); // the size, set by the security once it is known
        e.uint32(channelId);
        e.raw(securityHeader);
        e.uint32(sequenceNumber++);
        e.uint32(requestId);
        e.raw(part);
        chunks.push_back(security.seal(type, std::move(e.bytes()), headerSize));
    }
    return chunks;
}

} // namespace korva::opc::ua
