#include "UaClient.h"

#include <algorithm>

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

uint32_t remainingMs(Deadline deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return uint32_t(std::clamp<long long>(left, 1, 1 << 30));
}

std::string describe(const ClientSecurity &security)
{
    return std::string(security.policy->name) + " " + securityModeName(security.mode);
}

// The endpoint of the configured policy and mode: none other, so that the server's list cannot lower them.
const EndpointDescription &chooseEndpoint(
    const std::vector<EndpointDescription> &endpoints, const ClientSecurity &security)
{
    for (const auto &endpoint : endpoints)
        if (endpoint.securityMode == int32_t(security.mode) && endpoint.securityPolicyUri == security.policy->uri)
            return endpoint;
    throw Error(status::BadSecurityPolicyRejected, "the server offers no endpoint with security " + describe(security));
}

const UserTokenPolicy &chooseToken(const EndpointDescription &endpoint, const ClientSecurity &security)
{
    const int32_t type = security.userName.empty() ? kUserTokenAnonymous : kUserTokenUserName;
    for (const auto &token : endpoint.userIdentityTokens)
        if (token.tokenType == type)
            return token;
    throw Error(status::BadIdentityTokenRejected,
        std::string("the server's endpoint with security ") + describe(security) + " accepts no "
            + (security.userName.empty() ? "anonymous session" : "user name and password"));
}

} // namespace

Client::Client(ClientSettings settings)
    : m_settings(std::move(settings))
    , m_assembler(m_settings.limits)
{
    m_assembler.setSecurity(&m_security);
}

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
    for (const auto &chunk :
        encodeChunks(type, m_channelId, m_security, m_sequenceNumber, requestId, body, m_serverLimits))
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
    const std::string nonce = m_security.newClientNonce();
    const auto response = call<OpenSecureChannelResponse>("OPN",
        encodeOpenSecureChannelRequest(request, renew, int32_t(m_security.mode()), nonce, m_settings.channelLifetimeMs),
        deadline);
    if (!renew)
        m_channelId = response.channelId;
    else
        ++m_renewals;
    try {
        m_security.setToken(response.tokenId, response.serverNonce);
    } catch (...) {
        lose();
        throw;
    }
    const uint32_t lifetime = response.revisedLifetime ? response.revisedLifetime : m_settings.channelLifetimeMs;
    m_renewAt = Clock::now() + std::chrono::milliseconds(uint64_t(lifetime) * 3 / 4);
}

void Client::closeChannel(Deadline deadline) noexcept
{
    try {
        if (m_socket.isOpen()) {
            const uint32_t requestId = ++m_requestId;
            sendMessage("CLO", encodeCloseSecureChannelRequest(header(deadline)), requestId, deadline);
        }
    } catch (...) { }
    lose();
}

void Client::renewIfDue(Deadline deadline)
{
    if (!connected())
        throw Error(status::BadNotConnected, "not connected to " + m_endpointUrl);
    if (Clock::now() >= m_renewAt)
        openChannel(true, deadline);
}

void Client::openTransport(const EndpointAddress &address, Deadline deadline)
{
    m_assembler = MessageAssembler(m_settings.limits);
    m_assembler.setSecurity(&m_security);
    m_sequenceNumber = 1;
    m_socket.connect(address, deadline);
    m_socket.send(encodeHello(m_settings.limits, m_endpointUrl), deadline);
    const Message ack = receiveMessage(0, deadline);
    if (ack.type != "ACK")
        throw Error(status::BadTcpMessageTypeInvalid, "the server did not acknowledge the connection");
    m_serverLimits = decodeAcknowledge(ack.body).limits;
    if (m_serverLimits.receiveBufferSize < kMinimumBufferSize)
        throw Error(status::BadTcpMessageTypeInvalid, "the server's buffers are too small");
    openChannel(false, deadline);
}

void Client::connect(const std::string &endpointUrl, Deadline deadline)
{
    lose();
    m_endpointUrl = endpointUrl;
    const auto address = parseEndpointUrl(endpointUrl);
    if (!address)
        throw Error(status::BadTcpEndpointUrlInvalid, "not an opc.tcp:// address: " + endpointUrl);
    m_renewals = 0;
    const ClientSecurity &security = m_settings.security;
    m_security = ChannelSecurity();
    try {
        openTransport(*address, deadline);
        const auto endpoints
            = call<GetEndpointsResponse>("MSG", encodeGetEndpointsRequest(header(deadline), endpointUrl), deadline);
        const EndpointDescription endpoint = chooseEndpoint(endpoints.endpoints, security);

        // The server's certificate, checked before anything goes its way: for the secured channel, or for the
        // password's encryption on a channel without security.
        crypto::Certificate serverCertificate;
        const CertificateStore store(security.certificateFolder);
        if (security.mode != SecurityMode::None || !security.userName.empty()) {
            if (!endpoint.serverCertificate.empty()) {
                serverCertificate = crypto::Certificate::fromDer(endpoint.serverCertificate);
                store.checkServer(serverCertificate, address->host);
            } else if (security.mode != SecurityMode::None) {
                throw Error(status::BadCertificateInvalid, "the server's endpoint has no certificate");
            }
        }
        std::string applicationUri = "urn:korva:opc-client";
        if (security.mode != SecurityMode::None) {
            auto own = store.own();
            applicationUri = own.certificate.applicationUri();
            closeChannel(deadline);
            m_security = ChannelSecurity(
                *security.policy, security.mode, std::move(own.certificate), std::move(own.key), serverCertificate);
            openTransport(*address, deadline);
        }
        openSession(endpoint, serverCertificate, applicationUri, deadline);
        m_sessionActive = true;
    } catch (...) {
        lose();
        throw;
    }
}

void Client::openSession(const EndpointDescription &endpoint, const crypto::Certificate &serverCertificate,
    const std::string &applicationUri, Deadline deadline)
{
    const ClientSecurity &security = m_settings.security;
    const UserTokenPolicy &token = chooseToken(endpoint, security);
    const std::string clientNonce = crypto::randomBytes(32);
    const SessionClient client { applicationUri, m_security.clientCertificate().der() };
    const auto session = call<CreateSessionResponse>("MSG",
        encodeCreateSessionRequest(
            header(deadline), client, m_endpointUrl, m_settings.sessionName, clientNonce, m_settings.sessionTimeoutMs),
        deadline);
    m_authenticationToken = session.authenticationToken;

    // On a secured channel the server proves it holds its key by signing our certificate and nonce, and we
    // prove ours by signing its certificate and nonce.
    SignatureData clientSignature;
    if (m_security.secured()) {
        if (session.serverCertificate != serverCertificate.wire())
            throw Error(status::BadSecurityChecksFailed,
                "the server's session certificate is not its endpoint's " + serverCertificate.thumbprintHex());
        if (session.serverSignature.algorithm != kRsaSha256Uri
            || !m_security.verifyServer(client.certificate + clientNonce, session.serverSignature.signature))
            throw Error(status::BadSecurityChecksFailed, "the server's session signature does not verify");
        if (session.serverNonce.size() < 32)
            throw Error(status::BadNonceInvalid, "the server's session nonce is too short");
        clientSignature = { kRsaSha256Uri, m_security.sign(serverCertificate.wire() + session.serverNonce) };
    }

    UserIdentity identity { token.policyId, {}, {}, {} };
    if (!security.userName.empty()) {
        identity.userName = security.userName;
        // The token's own policy, or the channel's when it names none.
        const SecurityPolicy *policy
            = token.securityPolicyUri.empty() ? &m_security.policy() : findSecurityPolicy(token.securityPolicyUri);
        if (!policy)
            throw Error(status::BadSecurityPolicyRejected,
                "the server wants the password encrypted with an unsupported policy: " + token.securityPolicyUri);
        if (policy->encryptionKeyLength == 0) {
            if (m_security.mode() != SecurityMode::SignAndEncrypt)
                throw Error(status::BadSecurityPolicyRejected,
                    "the server would take the password in the clear: use security mode SignAndEncrypt");
            identity.password = security.password;
        } else {
            if (serverCertificate.isNull())
                throw Error(status::BadCertificateInvalid, "the server's endpoint has no certificate for the password");
            if (session.serverNonce.size() < 32)
                throw Error(status::BadNonceInvalid, "the server's session nonce is too short");
            identity.password = encryptSecret(serverCertificate, security.password, session.serverNonce);
            identity.encryptionAlgorithm = kRsaOaepUri;
        }
    }
    call<ActivateSessionResponse>(
        "MSG", encodeActivateSessionRequest(header(deadline), clientSignature, identity), deadline);
}

void Client::disconnect(Deadline deadline) noexcept
{
    try {
        if (connected())
            call<CloseSessionResponse>("MSG", encodeCloseSessionRequest(header(deadline)), deadline);
    } catch (...) {
        // The server may be gone already: the connection closes all the same.
    }
    closeChannel(deadline);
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
