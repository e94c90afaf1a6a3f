#pragma once

// The service messages the client sends and the responses it understands: encoders for the request bodies and one
// decoder for any response body (the encoding id first, then the response).

#include "UaBinary.h"

#include <variant>

namespace korva::opc::ua {

// Binary encoding ids of the messages.
namespace encoding {
constexpr uint32_t AnonymousIdentityToken = 321;
constexpr uint32_t UserNameIdentityToken = 324;
constexpr uint32_t ServiceFault = 397;
constexpr uint32_t GetEndpointsRequest = 428;
constexpr uint32_t GetEndpointsResponse = 431;
constexpr uint32_t OpenSecureChannelRequest = 446;
constexpr uint32_t OpenSecureChannelResponse = 449;
constexpr uint32_t CloseSecureChannelRequest = 452;
constexpr uint32_t CreateSessionRequest = 461;
constexpr uint32_t CreateSessionResponse = 464;
constexpr uint32_t ActivateSessionRequest = 467;
constexpr uint32_t ActivateSessionResponse = 470;
constexpr uint32_t CloseSessionRequest = 473;
constexpr uint32_t CloseSessionResponse = 476;
constexpr uint32_t BrowseRequest = 527;
constexpr uint32_t BrowseResponse = 530;
constexpr uint32_t BrowseNextRequest = 533;
constexpr uint32_t BrowseNextResponse = 536;
constexpr uint32_t ReadRequest = 631;
constexpr uint32_t ReadResponse = 634;
constexpr uint32_t WriteRequest = 673;
constexpr uint32_t WriteResponse = 676;
} // namespace encoding

constexpr char kSecurityPolicyNone[] = "http://opcfoundation.org/UA/SecurityPolicy#None";
constexpr int32_t kSecurityModeNone = 1;
constexpr int32_t kUserTokenAnonymous = 0;
constexpr int32_t kUserTokenUserName = 1;

namespace attribute {
constexpr uint32_t NodeClass = 2;
constexpr uint32_t BrowseName = 3;
constexpr uint32_t DataType = 14;
constexpr uint32_t Value = 13;
} // namespace attribute

namespace nodeclass {
constexpr int32_t Object = 1;
constexpr int32_t Variable = 2;
} // namespace nodeclass

struct RequestHeader
{
    NodeId authenticationToken;
    uint32_t requestHandle = 0;
    uint32_t timeoutHint = 0; // ms
};

struct ResponseHeader
{
    int64_t timestamp = 0;
    uint32_t requestHandle = 0;
    uint32_t serviceResult = status::Good;
};

// Transport messages (Hello, Acknowledge, Error).
struct TransportLimits
{
    uint32_t receiveBufferSize = 65536; // largest chunk accepted
    uint32_t sendBufferSize = 65536;
    uint32_t maxMessageSize = 16u << 20; // largest reassembled message accepted
    uint32_t maxChunkCount = 0; // 0: as many as the message size allows
};
struct Acknowledge
{
    uint32_t protocolVersion = 0;
    TransportLimits limits;
};
struct TransportError
{
    uint32_t code = 0;
    std::string reason;
};
std::string encodeHello(const TransportLimits &limits, std::string_view endpointUrl);
Acknowledge decodeAcknowledge(std::string_view body);
TransportError decodeTransportError(std::string_view body);

// Requests: each returns the message body (encoding id and request).
struct ReadValueId
{
    NodeId node;
    uint32_t attributeId = attribute::Value;
};
struct WriteValue
{
    NodeId node;
    Variant value;
};
struct BrowseDescription
{
    NodeId node;
    uint32_t nodeClassMask = 0; // 0: every class
};

std::string encodeOpenSecureChannelRequest(
    const RequestHeader &header, bool renew, int32_t securityMode, std::string_view clientNonce, uint32_t lifetimeMs);
std::string encodeCloseSecureChannelRequest(const RequestHeader &header);
std::string encodeGetEndpointsRequest(const RequestHeader &header, std::string_view endpointUrl);
struct SessionClient
{
    std::string applicationUri;
    std::string certificate; // DER; empty without security
};
std::string encodeCreateSessionRequest(const RequestHeader &header, const SessionClient &client,
    std::string_view endpointUrl, std::string_view sessionName, std::string_view clientNonce, double sessionTimeoutMs);
struct SignatureData
{
    std::string algorithm; // empty: none
    std::string signature;
};
// The identity of a session: anonymous (no user name) or a user name with its password, encrypted as the token's
// policy says (the algorithm's uri; empty when it travels as it is, inside an encrypted channel).
struct UserIdentity
{
    std::string policyId;
    std::string userName;
    std::string password;
    std::string encryptionAlgorithm;
};
std::string encodeActivateSessionRequest(
    const RequestHeader &header, const SignatureData &clientSignature, const UserIdentity &identity);
std::string encodeCloseSessionRequest(const RequestHeader &header);
std::string encodeReadRequest(const RequestHeader &header, const std::vector<ReadValueId> &nodes);
std::string encodeWriteRequest(const RequestHeader &header, const std::vector<WriteValue> &values);
// Forward hierarchical references of each node, every field of each reference.
std::string encodeBrowseRequest(
    const RequestHeader &header, const std::vector<BrowseDescription> &nodes, uint32_t maxReferencesPerNode);
std::string encodeBrowseNextRequest(
    const RequestHeader &header, const std::vector<std::string> &continuationPoints, bool release);

// Responses.
struct UserTokenPolicy
{
    std::string policyId;
    int32_t tokenType = 0;
    std::string securityPolicyUri;
};
struct EndpointDescription
{
    std::string endpointUrl;
    std::string serverCertificate; // DER
    int32_t securityMode = 0;
    std::string securityPolicyUri;
    std::vector<UserTokenPolicy> userIdentityTokens;
};
struct ReferenceDescription
{
    NodeId referenceTypeId;
    bool isForward = true;
    ExpandedNodeId nodeId;
    QualifiedName browseName;
    LocalizedText displayName;
    int32_t nodeClass = 0;
};
struct BrowseResult
{
    uint32_t status = status::Good;
    std::string continuationPoint;
    std::vector<ReferenceDescription> references;
};

struct ServiceFault
{
    ResponseHeader header;
};
struct OpenSecureChannelResponse
{
    ResponseHeader header;
    uint32_t channelId = 0;
    uint32_t tokenId = 0;
    uint32_t revisedLifetime = 0; // ms
    std::string serverNonce;
};
struct GetEndpointsResponse
{
    ResponseHeader header;
    std::vector<EndpointDescription> endpoints;
};
struct CreateSessionResponse
{
    ResponseHeader header;
    NodeId sessionId;
    NodeId authenticationToken;
    double revisedSessionTimeout = 0;
    std::string serverNonce;
    std::string serverCertificate;
    SignatureData serverSignature;
    std::vector<EndpointDescription> serverEndpoints;
    uint32_t maxRequestMessageSize = 0;
};
struct ActivateSessionResponse
{
    ResponseHeader header;
};
struct CloseSessionResponse
{
    ResponseHeader header;
};
struct ReadResponse
{
    ResponseHeader header;
    std::vector<DataValue> results;
};
struct WriteResponse
{
    ResponseHeader header;
    std::vector<uint32_t> results;
};
struct BrowseResponse // also the answer to BrowseNext
{
    ResponseHeader header;
    std::vector<BrowseResult> results;
};

using Response = std::variant<ServiceFault, OpenSecureChannelResponse, GetEndpointsResponse, CreateSessionResponse,
    ActivateSessionResponse, CloseSessionResponse, ReadResponse, WriteResponse, BrowseResponse>;

struct DecodedResponse
{
    uint32_t encodingId = 0;
    Response response;
};

// Any response body this client understands; Error(BadDecodingError) when it is malformed, Error(BadUnknownResponse)
// for another message.
DecodedResponse decodeResponse(std::string_view body);
const ResponseHeader &responseHeader(const Response &response);

} // namespace korva::opc::ua
