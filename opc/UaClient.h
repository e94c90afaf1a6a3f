#pragma once

// One connection to an OPC UA server over opc.tcp: Hello/Acknowledge, a secure channel (security None, or a policy
// with Sign or SignAndEncrypt; renewed before its token expires), a session (anonymous or a user name), and the Read,
// Write and Browse services. Calls are synchronous and each ends by its deadline. Not thread-safe: its owner
// serialises the calls.
//
// A secured connection first asks the server for its endpoints over a channel without security (as discovery
// does), takes the chosen endpoint's certificate only once the certificate store trusts it, and then opens the
// secured channel on a new connection. The configured policy and mode are the only ones used: the server's list
// cannot lower them.
//
// Any failure throws Error. A failure of the connection itself (socket, time-out, protocol, a channel or session the
// server no longer knows) also closes it: connected() then says false and the owner may connect again.

#include "UaCertificates.h"
#include "UaChunks.h"
#include "UaSocket.h"

namespace korva::opc::ua {

struct ClientSecurity
{
    const SecurityPolicy *policy = &securityPolicyNone();
    SecurityMode mode = SecurityMode::None;
    std::string userName; // empty: anonymous
    std::string password;
    std::string certificateFolder = CertificateStore::defaultFolder();
};

struct ClientSettings
{
    uint32_t channelLifetimeMs = 600000;
    double sessionTimeoutMs = 120000;
    std::string sessionName = "korva-opc";
    TransportLimits limits;
    ClientSecurity security;
};

class Client
{
public:
    explicit Client(ClientSettings settings = {});
    ~Client();
    Client(const Client &) = delete;
    Client &operator=(const Client &) = delete;

    void connect(const std::string &endpointUrl, Deadline deadline);
    // Closes the session and the channel, waiting for the server at most until the deadline; never throws.
    void disconnect(Deadline deadline) noexcept;
    bool connected() const { return m_socket.isOpen() && m_sessionActive; }

    // One result per node, in order.
    std::vector<DataValue> read(const std::vector<ReadValueId> &nodes, Deadline deadline);
    std::vector<uint32_t> write(const std::vector<WriteValue> &values, Deadline deadline);
    std::vector<BrowseResult> browse(
        const std::vector<BrowseDescription> &nodes, uint32_t maxReferencesPerNode, Deadline deadline);
    std::vector<BrowseResult> browseNext(
        const std::vector<std::string> &continuationPoints, bool release, Deadline deadline);

    const std::string &endpointUrl() const { return m_endpointUrl; }
    // How often the channel's token was renewed on this connection.
    uint32_t channelRenewals() const { return m_renewals; }
    // The server's certificate on a secured connection (null otherwise).
    const crypto::Certificate &serverCertificate() const { return m_security.serverCertificate(); }

private:
    RequestHeader header(Deadline deadline);
    void sendMessage(std::string_view type, std::string_view body, uint32_t requestId, Deadline deadline);
    Message receiveMessage(uint32_t requestId, Deadline deadline);
    template <typename T> T call(std::string_view type, const std::string &body, Deadline deadline);
    void openTransport(const EndpointAddress &address, Deadline deadline);
    void openChannel(bool renew, Deadline deadline);
    void closeChannel(Deadline deadline) noexcept;
    void openSession(const EndpointDescription &endpoint, const crypto::Certificate &serverCertificate,
        const std::string &applicationUri, Deadline deadline);
    void renewIfDue(Deadline deadline);
    void lose() noexcept;

    ClientSettings m_settings;
    Socket m_socket;
    ChannelSecurity m_security;
    MessageAssembler m_assembler;
    TransportLimits m_serverLimits;
    std::string m_endpointUrl;
    uint32_t m_channelId = 0;
    uint32_t m_sequenceNumber = 1;
    uint32_t m_requestId = 0;
    uint32_t m_requestHandle = 0;
    Clock::time_point m_renewAt;
    uint32_t m_renewals = 0;
    NodeId m_authenticationToken;
    bool m_sessionActive = false;
};

} // namespace korva::opc::ua
