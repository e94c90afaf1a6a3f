/*
 * Encodes the request bodies a client sends and decodes the response bodies it accepts, in OPC
 * UA's binary encoding, over the Encoder and Decoder. Every request starts with request(), which
 * writes the encoding id and the common request header, and the caller then appends the service's
 * own fields in wire order. decodeResponse reads the encoding id, and decodeBody dispatches on it
 * to fill one alternative of the Response variant. Fields the client has no use for are still read
 * and dropped, since the decoder must pass over them to reach the fields after them. Hello,
 * Acknowledge and transport Error use their own simpler layouts.
 */
#include "UaMessages.h"

namespace korva::opc::ua {

namespace {

// Numeric id in namespace 0, sent as the reference type to follow, subtypes included.
constexpr uint32_t kHierarchicalReferences = 33;
// The low six bits set, asking for every field of each reference.
constexpr uint32_t kBrowseResultMaskAll = 0x3F;

// Writes the encoding id as a namespace-0 numeric node id, then the request header in its fixed
// order. The timestamp is always the current time, and diagnostics, audit entry and additional
// header are always empty.
Encoder request(uint32_t encodingId, const RequestHeader &header)
{
    Encoder e;
    e.nodeId(NodeId::fromNumeric(0, encodingId));
    e.nodeId(header.authenticationToken);
    e.int64(dateTimeNow());
    e.uint32(header.requestHandle);
    e.uint32(0); // return diagnostics: none
    e.nullString(); // audit entry id
    e.uint32(header.timeoutHint);
    e.emptyExtensionObject(); // additional header
    return e;
}

// Only the timestamp, handle and service result are kept. The diagnostic info, the string table
// and the additional header are read and dropped so that the decoder stands at the service's own
// fields.
ResponseHeader decodeResponseHeader(Decoder &d)
{
    ResponseHeader header;
    header.timestamp = d.int64();
    header.requestHandle = d.uint32();
    header.serviceResult = d.uint32();
    d.skipDiagnosticInfo();
    const size_t strings = d.arrayLength(4);
    for (size_t i = 0; i < strings; ++i)
        d.string();
    d.skipExtensionObject();
    return header;
}

// Reads the whole application description without keeping any field, so the endpoint's later
// fields line up.
void skipApplicationDescription(Decoder &d)
{
    d.string(); // application uri
    d.string(); // product uri
    d.localizedText(); // application name
    d.int32(); // application type
    d.string(); // gateway server uri
    d.string(); // discovery profile uri
    const size_t urls = d.arrayLength(4);
    for (size_t i = 0; i < urls; ++i)
        d.string();
}

// The fields are read in their wire order, and the discarded ones (issued token type, issuer url,
// transport profile, security level) must still be read.
EndpointDescription decodeEndpoint(Decoder &d)
{
    EndpointDescription endpoint;
    endpoint.endpointUrl = d.string();
    skipApplicationDescription(d);
    endpoint.serverCertificate = d.byteString();
    endpoint.securityMode = d.int32();
    endpoint.securityPolicyUri = d.string();
    const size_t tokens = d.arrayLength(20);
    for (size_t i = 0; i < tokens; ++i) {
        UserTokenPolicy policy;
        policy.policyId = d.string();
        policy.tokenType = d.int32();
        d.string(); // issued token type
        d.string(); // issuer endpoint url
        policy.securityPolicyUri = d.string();
        endpoint.userIdentityTokens.push_back(std::move(policy));
    }
    d.string(); // transport profile uri
    d.byte(); // security level
    return endpoint;
}

// Each endpoint is decoded in full; an empty array gives an empty vector.
std::vector<EndpointDescription> decodeEndpoints(Decoder &d)
{
    std::vector<EndpointDescription> endpoints;
    const size_t count = d.arrayLength(40);
    for (size_t i = 0; i < count; ++i)
        endpoints.push_back(decodeEndpoint(d));
    return endpoints;
}

std::vector<uint32_t> decodeStatusCodes(Decoder &d)
{
    std::vector<uint32_t> codes(d.arrayLength(4));
    for (auto &code : codes)
        code = d.uint32();
    return codes;
}

void skipDiagnosticInfos(Decoder &d)
{
    const size_t count = d.arrayLength(1);
    for (size_t i = 0; i < count; ++i)
        d.skipDiagnosticInfo();
}

// Only the kept fields of each reference are stored; its type definition is read and dropped.
BrowseResult decodeBrowseResult(Decoder &d)
{
    BrowseResult result;
    result.status = d.uint32();
    result.continuationPoint = d.byteString();
    const size_t count = d.arrayLength(20);
    result.references.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        ReferenceDescription reference;
        reference.referenceTypeId = d.nodeId();
        reference.isForward = d.boolean();
        reference.nodeId = d.expandedNodeId();
        reference.browseName = d.qualifiedName();
        reference.displayName = d.localizedText();
        reference.nodeClass = d.int32();
        d.expandedNodeId(); // type definition
        result.references.push_back(std::move(reference));
    }
    return result;
}

// An encoding id with no case here throws BadUnknownResponse after the node id has already been
// consumed. BrowseNextResponse has the same layout as BrowseResponse and gives the same
// alternative.
Response decodeBody(uint32_t encodingId, Decoder &d)
{
    switch (encodingId) {
    case encoding::ServiceFault:
        return ServiceFault { decodeResponseHeader(d) };
    case encoding::OpenSecureChannelResponse: {
        OpenSecureChannelResponse r;
        r.header = decodeResponseHeader(d);
        d.uint32(); // server protocol version
        r.channelId = d.uint32();
        r.tokenId = d.uint32();
        d.int64(); // created at
        r.revisedLifetime = d.uint32();
        r.serverNonce = d.byteString();
        return r;
    }
    case encoding::GetEndpointsResponse: {
        GetEndpointsResponse r;
        r.header = decodeResponseHeader(d);
        r.endpoints = decodeEndpoints(d);
        return r;
    }
    case encoding::CreateSessionResponse: {
        CreateSessionResponse r;
        r.header = decodeResponseHeader(d);
        r.sessionId = d.nodeId();
        r.authenticationToken = d.nodeId();
        r.revisedSessionTimeout = d.float64();
        r.serverNonce = d.byteString();
        r.serverCertificate = d.byteString();
        r.serverEndpoints = decodeEndpoints(d);
        // Each server software certificate is two byte strings, read and dropped.
        const size_t certificates = d.arrayLength(8);
        for (size_t i = 0; i < certificates; ++i) {
            d.byteString();
            d.byteString();
        }
        r.serverSignature.algorithm = d.string();
        r.serverSignature.signature = d.byteString();
        r.maxRequestMessageSize = d.uint32();
        return r;
    }
    // Only the header is kept; the server nonce, the results and the diagnostics are read and
    // discarded.
    case encoding::ActivateSessionResponse: {
        ActivateSessionResponse r;
        r.header = decodeResponseHeader(d);
        d.byteString(); // server nonce
        decodeStatusCodes(d);
        skipDiagnosticInfos(d);
        return r;
    }
    case encoding::CloseSessionResponse:
        return CloseSessionResponse { decodeResponseHeader(d) };
    case encoding::ReadResponse: {
        ReadResponse r;
        r.header = decodeResponseHeader(d);
        const size_t count = d.arrayLength(1);
        r.results.reserve(count);
        for (size_t i = 0; i < count; ++i)
            r.results.push_back(d.dataValue());
        skipDiagnosticInfos(d);
        return r;
    }
    case encoding::WriteResponse: {
        WriteResponse r;
        r.header = decodeResponseHeader(d);
        r.results = decodeStatusCodes(d);
        skipDiagnosticInfos(d);
        return r;
    }
    case encoding::BrowseResponse:
    case encoding::BrowseNextResponse: {
        BrowseResponse r;
        r.header = decodeResponseHeader(d);
        const size_t count = d.arrayLength(12);
        r.results.reserve(count);
        for (size_t i = 0; i < count; ++i)
            r.results.push_back(decodeBrowseResult(d));
        skipDiagnosticInfos(d);
        return r;
    }
    }
    throw Error(status::BadUnknownResponse, "unexpected message " + std::to_string(encodingId) + " from the server");
}

} // namespace

// Unlike the service messages, Hello has no encoding id: a 3-letter message type with its chunk
// marker, the total size, then the fields. The fixed part is 28 bytes, to which the encoded url is
// added.
std::string encodeHello(const TransportLimits &limits, std::string_view endpointUrl)
{
    Encoder e;
    e.raw("HELF");
    e.uint32(0); // size, patched below
    e.uint32(0); // protocol version
    e.uint32(limits.receiveBufferSize);
    e.uint32(limits.sendBufferSize);
    e.uint32(limits.maxMessageSize);
    e.uint32(limits.maxChunkCount);
    e.string(endpointUrl);
    // The size is only known once the url is written, so the placeholder at offset 4 is
    // overwritten with the whole message length.
    e.patchUint32(4, uint32_t(e.size()));
    return std::move(e.bytes());
}

// The fields are read in the order encodeHello writes the limits, after the protocol version.
Acknowledge decodeAcknowledge(std::string_view body)
{
    Decoder d(body);
    Acknowledge ack;
    ack.protocolVersion = d.uint32();
    ack.limits.receiveBufferSize = d.uint32();
    ack.limits.sendBufferSize = d.uint32();
    ack.limits.maxMessageSize = d.uint32();
    ack.limits.maxChunkCount = d.uint32();
    return ack;
}

TransportError decodeTransportError(std::string_view body)
{
    Decoder d(body);
    TransportError error;
    error.code = d.uint32();
    error.reason = d.string();
    return error;
}

std::string encodeOpenSecureChannelRequest(
    const RequestHeader &header, bool renew, int32_t securityMode, std::string_view clientNonce, uint32_t lifetimeMs)
{
    Encoder e = request(encoding::OpenSecureChannelRequest, header);
    e.uint32(0); // client protocol version
    // 1 asks to renew the current token, 0 to issue the first one.
    e.int32(renew ? 1 : 0);
    e.int32(securityMode);
    if (clientNonce.empty())
        e.nullByteString(); // none without security
    else
        e.byteString(clientNonce);
    e.uint32(lifetimeMs);
    return std::move(e.bytes());
}

std::string encodeCloseSecureChannelRequest(const RequestHeader &header)
{
    return std::move(request(encoding::CloseSecureChannelRequest, header).bytes());
}

std::string encodeGetEndpointsRequest(const RequestHeader &header, std::string_view endpointUrl)
{
    Encoder e = request(encoding::GetEndpointsRequest, header);
    e.string(endpointUrl);
    e.int32(0); // locale ids
    e.int32(0); // profile uris
    return std::move(e.bytes());
}

// The client's application description comes first, with a fixed product uri and name and no
// discovery urls.
std::string encodeCreateSessionRequest(const RequestHeader &header, const SessionClient &client,
    std::string_view endpointUrl, std::string_view sessionName, std::string_view clientNonce, double sessionTimeoutMs)
{
    Encoder e = request(encoding::CreateSessionRequest, header);
    // Client description.
    e.string(client.applicationUri);
    e.string("urn:korva");
    e.localizedText({ {}, "Korva OPC client" });
    e.int32(1); // client
    e.nullString(); // gateway server uri
    e.nullString(); // discovery profile uri
    e.int32(0); // discovery urls
    e.nullString(); // server uri
    e.string(endpointUrl);
    e.string(sessionName);
    e.byteString(clientNonce);
    // An empty certificate goes out as a null byte string, not as an empty one.
    if (client.certificate.empty())
        e.nullByteString();
    else
        e.byteString(client.certificate);
    e.float64(sessionTimeoutMs);
    e.uint32(0); // max response message size: the transport's limit holds
    return std::move(e.bytes());
}

// Empty strings are sent as null strings throughout, through the lambda below.
std::string encodeActivateSessionRequest(
    const RequestHeader &header, const SignatureData &clientSignature, const UserIdentity &identity)
{
    const auto optional = [](Encoder &e, const std::string &text) {
        if (text.empty())
            e.nullString();
        else
            e.string(text);
    };
    Encoder e = request(encoding::ActivateSessionRequest, header);
    optional(e, clientSignature.algorithm);
    optional(e, clientSignature.signature);
    e.int32(0); // client software certificates
    e.int32(0); // locale ids
    // The identity token is built in its own encoder and wrapped as an extension object under the
    // id of its type. An empty user name chooses the anonymous token, which carries the policy id
    // alone.
    Encoder token;
    token.string(identity.policyId);
    if (identity.userName.empty()) {
        e.extensionObject(encoding::AnonymousIdentityToken, token.bytes());
    } else {
        token.string(identity.userName);
        // The password goes as it is given, already encrypted by the caller when
        // encryptionAlgorithm names an algorithm.
        token.byteString(identity.password);
        optional(token, identity.encryptionAlgorithm);
        e.extensionObject(encoding::UserNameIdentityToken, token.bytes());
    }
    e.nullString(); // user token signature: algorithm
    e.nullByteString(); // and signature
    return std::move(e.bytes());
}

std::string encodeCloseSessionRequest(const RequestHeader &header)
{
    Encoder e = request(encoding::CloseSessionRequest, header);
    e.boolean(true); // delete subscriptions
    return std::move(e.bytes());
}

std::string encodeReadRequest(const RequestHeader &header, const std::vector<ReadValueId> &nodes)
{
    // Every node is read with the same max age and timestamp choice.
    Encoder e = request(encoding::ReadRequest, header);
    e.float64(0); // max age: the current value
    e.int32(2); // timestamps: source and server
    e.int32(int32_t(nodes.size()));
    for (const auto &node : nodes) {
        e.nodeId(node.node);
        e.uint32(node.attributeId);
        e.nullString(); // index range
        // A qualified name: the namespace index 0, then the name.
        e.uint16(0); // data encoding: none (a null name, not an empty one)
        e.nullString();
    }
    return std::move(e.bytes());
}

std::string encodeWriteRequest(const RequestHeader &header, const std::vector<WriteValue> &values)
{
    // Every write targets the Value attribute, whatever the node.
    Encoder e = request(encoding::WriteRequest, header);
    e.int32(int32_t(values.size()));
    for (const auto &value : values) {
        e.nodeId(value.node);
        e.uint32(attribute::Value);
        e.nullString(); // index range
        // 0x01 is the encoding mask of a data value that has a variant and nothing else.
        e.byte(0x01); // data value: the value alone, the server stamps it
        e.variant(value.value);
    }
    return std::move(e.bytes());
}

std::string encodeBrowseRequest(
    const RequestHeader &header, const std::vector<BrowseDescription> &nodes, uint32_t maxReferencesPerNode)
{
    Encoder e = request(encoding::BrowseRequest, header);
    // The view description: a null view id, a zero timestamp and a zero view version.
    e.nodeId({}); // view: the whole address space
    e.int64(0);
    e.uint32(0);
    // 0 leaves the number of references per node to the server; a smaller number makes it return
    // continuation points.
    e.uint32(maxReferencesPerNode);
    e.int32(int32_t(nodes.size()));
    for (const auto &node : nodes) {
        e.nodeId(node.node);
        e.int32(0); // forward
        e.nodeId(NodeId::fromNumeric(0, kHierarchicalReferences));
        e.boolean(true); // and its subtypes
        e.uint32(node.nodeClassMask);
        e.uint32(kBrowseResultMaskAll);
    }
    return std::move(e.bytes());
}

std::string encodeBrowseNextRequest(
    const RequestHeader &header, const std::vector<std::string> &continuationPoints, bool release)
{
    // With release true the server frees the continuation points and returns no references; with
    // false it returns the next references of each.
    Encoder e = request(encoding::BrowseNextRequest, header);
    e.boolean(release);
    e.int32(int32_t(continuationPoints.size()));
    for (const auto &point : continuationPoints)
        e.byteString(point);
    return std::move(e.bytes());
}

// The encoding id must be a numeric node id in namespace 0; a string, GUID or other namespace
// throws BadUnknownResponse before the body is read.
DecodedResponse decodeResponse(std::string_view body)
{
    Decoder d(body);
    const NodeId type = d.nodeId();
    if (type.ns != 0 || type.kind != NodeId::Kind::Numeric)
        throw Error(status::BadUnknownResponse, "unexpected message " + type.toString() + " from the server");
    DecodedResponse decoded;
    decoded.encodingId = type.numeric;
    decoded.response = decodeBody(type.numeric, d);
    return decoded;
}

// Every alternative of Response has a header member, so a single generic lambda serves; an
// alternative without one would not compile.
const ResponseHeader &responseHeader(const Response &response)
{
    return std::visit([](const auto &r) -> const ResponseHeader & { return r.header; }, response);
}

} // namespace korva::opc::ua
