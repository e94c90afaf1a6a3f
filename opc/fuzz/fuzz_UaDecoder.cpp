// Feeds the OPC UA client's receiving side whatever a server, or anything posing as one, might send: a byte stream
// cut into chunks of every type and reassembled, a response body of every kind, a bare value. It must never crash,
// read out of bounds or allocate without bound; refusing with ua::Error is the expected way out. Any other
// exception escapes and counts as a finding.
//
// The first byte chooses the way in; for the stream, it also chooses the limits and how the bytes are delivered.

#include "OpcValues.h"
#include "UaChunks.h"

using namespace korva::opc;

namespace {

// What the client does with a message it has reassembled.
void decode(const ua::Message &message)
{
    if (message.type == "ACK") {
        ua::decodeAcknowledge(message.body);
    } else if (message.type == "ERR") {
        ua::decodeTransportError(message.body);
    } else if (!message.aborted) {
        const auto decoded = ua::decodeResponse(message.body);
        if (const auto *read = std::get_if<ua::ReadResponse>(&decoded.response)) {
            for (const auto &value : read->results) {
                OpcValue out;
                fillValue(value.value, out);
                variantText(value.value);
            }
        }
    }
}

void stream(uint8_t choice, std::string_view bytes)
{
    ua::TransportLimits limits;
    limits.receiveBufferSize = 8192;
    limits.maxMessageSize = 65536;
    limits.maxChunkCount = choice & 7; // 0: as many as the size allows
    ua::MessageAssembler assembler(limits);
    // The seeds answer requests 1 to 3 and 9; any other is dropped unassembled.
    for (const uint32_t requestId : { 1u, 2u, 3u, 9u })
        assembler.await(requestId);
    // Delivered in pieces as a socket would: all at once, or in slices of 1 to 31 bytes.
    const size_t slice = (choice >> 3) ? (choice >> 3) : bytes.size();
    for (size_t at = 0; at < bytes.size(); at += slice) {
        assembler.append(bytes.substr(at, slice));
        while (auto message = assembler.next())
            decode(*message);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char *>(data) + 1, size - 1);
    try {
        switch (data[0] & 3) {
        case 0:
            stream(uint8_t(data[0] >> 2), bytes);
            break;
        case 1:
            ua::decodeResponse(bytes);
            break;
        case 2:
            ua::decodeAcknowledge(bytes);
            ua::decodeTransportError(bytes);
            break;
        case 3: {
            ua::Decoder decoder(bytes);
            const ua::DataValue value = decoder.dataValue();
            OpcValue out;
            fillValue(value.value, out);
            variantText(value.value);
            break;
        }
        }
    } catch (const ua::Error &) {
        // Refused: the connection would be closed.
    }
    return 0;
}
