#include "UaClient.h"

#include <algorithm>
#include <random>

namespace korva::opc::ua {

namespace {

constexpr uint32_t kMinimumBufferSize = 8192;

// Codes that say the server no longer knows this channel or session: the connection is over.
bool endsConnection(uint32_t code)
{
    switch (code & 0xFFFF0000u) {
    case status::BadSessionIdInvalid:
    case status::BadSessionClosed:
    case status::BadSessionNotActivated:
    case status::BadSecureChannelIdInvalid:
    case status::BadSecureChannelClosed:
    case status::BadSecureChannelTokenUnknown:
    case 0x807F0000u: // BadTcpSecureChannelUnknown
    case 0x800C0000u: // BadShutdown
    case 0x800E0000u: // BadServerHalted
        return true;
    }
    return false;
}

std::string randomBytes(size_t count)
{
    std::random_device device;
    std::string bytes(count, '\0');
    for (auto &b : bytes)
        b = char(device() & 0xFF);
    return bytes;
}

uint32_t remainingMs(Deadline deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return uint32_t(std::clamp<long long>(left, 1, 1 << 30));
}

// The anonymous policy of an endpoint without security.
std::optional<std::string> anonymousPolicy(const std::vector<EndpointDescription> &endpoints, bool &unsecured)
{
    unsecured = false;
    for (const auto &endpoint : endpoints) {
        if (endpoint.securityMode != kSecurityModeNone || endpoint.securityPolicyUri != kSecurityPolicyNone)
            continue;
        unsecured = true;
        for (const auto &token : endpoint.userIdentityTokens)
            if (token.tokenType == kUserTokenAnonymous)
                return token.policyId;
    }
    return std::nullopt;
}

} // namespace

Client::Client(ClientSettings settings)
    : m_settings(std::move(settings))
    , m_assembler(m_settings.limits)
{ }

Client::~Client()
{
    lose();
}

void Client::lose() noexcept
{
    m_socket.close();
    m_sessionActive = false;
    m_authenticationToken = {};
    m_channelId = 0;
    m_tokenId = 0;
}

RequestHeader Client::header(Deadline deadline)
{
    RequestHeader header;
    header.authenticationToken = m_authenticationToken;
    header.requestHandle = ++m_requestHandle;
    header.timeoutHint = remainingMs(deadline);
    return header;
}

void Client::sendMessage(std::string_view type, std::string_view body, uint32_t requestId, Deadline deadline)
{
    std::string securityHeader;
    if (type == "OPN") {
        securityHeader = asymmetricSecurityHeaderNone();
    } else {
        Encoder token;
        token.uint32(m_tokenId);
        securityHeader = std::move(token.bytes());
    }
    for (const auto &chunk :
        encodeChunks(type, m_channelId, securityHeader, m_sequenceNumber, requestId, body, m_serverLimits))
        m_socket.send(chunk, deadline);
}

Message Client::receiveMessage(uint32_t requestId, Deadline deadline)
{
    char buffer[65536];
    for (;;) {
        while (auto message = m_assembler.next()) {
            if (message->type == "ERR") {
                const TransportError error = decodeTransportError(message->body);
                throw Error(error.code,
                    "the server ended the connection: " + statusName(error.code)
                        + (error.reason.empty() ? std::string() : " (" + error.reason + ")"));
            }
            if (message->type == "ACK" || message->requestId == requestId)
                return std::move(*message);
            // An answer to an earlier request is dropped.
        }
        m_assembler.append(std::string_view(buffer, m_socket.receive(buffer, sizeof buffer, deadline)));
    }
}

template <typename T> T Client::call(std::string_view type, const std::string &body, Deadline deadline)
{
    Message message;
    DecodedResponse decoded;
    try {
        const uint32_t requestId = ++m_requestId;
        m_assembler.await(requestId);
        sendMessage(type, body, requestId, deadline);
        message = receiveMessage(requestId, deadline);
        if (!message.aborted)
            decoded = decodeResponse(message.body);
    } catch (...) {
        lose();
        throw;
    }
    if (message.aborted)
        throw Error(message.abortCode, "the server aborted its answer: " + message.abortReason);
    const uint32_t result = responseHeader(decoded.response).serviceResult;
    if (isBad(result) || std::holds_alternative<ServiceFault>(decoded.response)) {
        if (endsConnection(result))
            lose();
        throw Error(result, "the server refused the request: " + statusName(result));
    }
    T *response = std::get_if<T>(&decoded.response);
    if (!response) {
        lose();
        throw Error(status::BadUnknownResponse, "the server answered with another message");
    }
    return std::move(*response);
}

void Client::openChannel(bool renew, Deadline deadline)
{
    RequestHeader request;
    request.requestHandle = ++m_requestHandle;
    request.timeoutHint = remainingMs(deadline);
    const auto response = call<OpenSecureChannelResponse>(
        "OPN", encodeOpenSecureChannelRequest(request, renew, m_settings.channelLifetimeMs), deadline);
    if (!renew)
        m_channelId = response.channelId;
    else
        ++m_renewals;
    m_tokenId = response.tokenId;
    const uint32_t lifetime = response.revisedLifetime ? response.revisedLifetime : m_settings.channelLifetimeMs;
    m_renewAt = Clock::now() + std::chrono::milliseconds(uint64_t(lifetime) * 3 / 4);
}

void Client::renewIfDue(Deadline deadline)
{
    if (!connected())
        throw Error(status::BadNotConnected, "not connected to " + m_endpointUrl);
    if (Clock::now() >= m_renewAt)
        openChannel(true, deadline);
}

void Client::connect(const std::string &endpointUrl, Deadline deadline)
{
    lose();
    m_endpointUrl = endpointUrl;
    const auto address = parseEndpointUrl(endpointUrl);
    if (!address)
        throw Error(status::BadTcpEndpointUrlInvalid, "not an opc.tcp:// address: " + endpointUrl);
    m_assembler = MessageAssembler(m_settings.limits);
    m_sequenceNumber = 1;
    m_renewals = 0;
    try {
        m_socket.connect(*address, deadline);
        m_socket.send(encodeHello(m_settings.limits, endpointUrl), deadline);
        const Message ack = receiveMessage(0, deadline);
        if (ack.type != "ACK")
            throw Error(status::BadTcpMessageTypeInvalid, "the server did not acknowledge the connection");
        m_serverLimits = decodeAcknowledge(ack.body).limits;
        if (m_serverLimits.receiveBufferSize < kMinimumBufferSize)
            throw Error(status::BadTcpMessageTypeInvalid, "the server's buffers are too small");
        openChannel(false, deadline);

        const auto endpoints
            = call<GetEndpointsResponse>("MSG", encodeGetEndpointsRequest(header(deadline), endpointUrl), deadline);
        bool unsecured = false;
        const auto policy = anonymousPolicy(endpoints.endpoints, unsecured);
        if (!policy)
            throw Error(status::BadSecurityPolicyRejected,
                unsecured ? "the server accepts no anonymous session"
                          : "the server offers no endpoint without security");

        const auto session = call<CreateSessionResponse>("MSG",
            encodeCreateSessionRequest(
                header(deadline), endpointUrl, m_settings.sessionName, randomBytes(32), m_settings.sessionTimeoutMs),
            deadline);
        m_authenticationToken = session.authenticationToken;
        call<ActivateSessionResponse>("MSG", encodeActivateSessionRequest(header(deadline), *policy), deadline);
        m_sessionActive = true;
    } catch (...) {
        lose();
        throw;
    }
}

void Client::disconnect(Deadline deadline) noexcept
{
    try {
        if (connected())
            call<CloseSessionResponse>("MSG", encodeCloseSessionRequest(header(deadline)), deadline);
    } catch (...) {
        // The server may be gone already: the connection closes all the same.
    }
    try {
        if (m_socket.isOpen()) {
            const uint32_t requestId = ++m_requestId;
            sendMessage("CLO", encodeCloseSecureChannelRequest(header(deadline)), requestId, deadline);
        }
    } catch (...) { }
    lose();
}

std::vector<DataValue> Client::read(const std::vector<ReadValueId> &nodes, Deadline deadline)
{
    renewIfDue(deadline);
    auto response = call<ReadResponse>("MSG", encodeReadRequest(header(deadline), nodes), deadline);
    if (response.results.size() != nodes.size())
        throw Error(status::BadUnknownResponse, "the server answered a read with another number of values");
    return std::move(response.results);
}

std::vector<uint32_t> Client::write(const std::vector<WriteValue> &values, Deadline deadline)
{
    renewIfDue(deadline);
    auto response = call<WriteResponse>("MSG", encodeWriteRequest(header(deadline), values), deadline);
    if (response.results.size() != values.size())
        throw Error(status::BadUnknownResponse, "the server answered a write with another number of results");
    return std::move(response.results);
}

std::vector<BrowseResult> Client::browse(
    const std::vector<BrowseDescription> &nodes, uint32_t maxReferencesPerNode, Deadline deadline)
{
    renewIfDue(deadline);
    auto response
        = call<BrowseResponse>("MSG", encodeBrowseRequest(header(deadline), nodes, maxReferencesPerNode), deadline);
    if (response.results.size() != nodes.size())
        throw Error(status::BadUnknownResponse, "the server answered a browse with another number of results");
    return std::move(response.results);
}

std::vector<BrowseResult> Client::browseNext(
    const std::vector<std::string> &continuationPoints, bool release, Deadline deadline)
{
    renewIfDue(deadline);
    auto response
        = call<BrowseResponse>("MSG", encodeBrowseNextRequest(header(deadline), continuationPoints, release), deadline);
    if (response.results.size() != continuationPoints.size())
        throw Error(status::BadUnknownResponse, "the server answered a browse with another number of results");
    return std::move(response.results);
}

} // namespace korva::opc::ua
