#pragma once

// The OPC UA built-in types this client reads and writes, node ids in their text form, status codes and the one
// error type of the client.

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace korva::opc::ua {

using Clock = std::chrono::steady_clock;
using Deadline = Clock::time_point;

enum class BuiltinType : uint8_t {
    Null = 0,
    Boolean = 1,
    SByte,
    Byte,
    Int16,
    UInt16,
    Int32,
    UInt32,
    Int64,
    UInt64,
    Float,
    Double,
    String,
    DateTime,
    Guid,
    ByteString,
    XmlElement,
    NodeId,
    ExpandedNodeId,
    StatusCode,
    QualifiedName,
    LocalizedText,
    ExtensionObject,
    DataValue,
    Variant,
    DiagnosticInfo,
};
constexpr uint8_t kLastBuiltinType = 25;
const char *builtinTypeName(BuiltinType type);

namespace status {
constexpr uint32_t Good = 0;
constexpr uint32_t BadUnexpectedError = 0x80010000u;
constexpr uint32_t BadOutOfMemory = 0x80030000u;
constexpr uint32_t BadCommunicationError = 0x80050000u;
constexpr uint32_t BadEncodingError = 0x80060000u;
constexpr uint32_t BadDecodingError = 0x80070000u;
constexpr uint32_t BadEncodingLimitsExceeded = 0x80080000u;
constexpr uint32_t BadUnknownResponse = 0x80090000u;
constexpr uint32_t BadTimeout = 0x800A0000u;
constexpr uint32_t BadCertificateInvalid = 0x80120000u;
constexpr uint32_t BadSecurityChecksFailed = 0x80130000u;
constexpr uint32_t BadCertificateTimeInvalid = 0x80140000u;
constexpr uint32_t BadCertificateHostNameInvalid = 0x80160000u;
constexpr uint32_t BadCertificateUntrusted = 0x801A0000u;
constexpr uint32_t BadUserAccessDenied = 0x801F0000u;
constexpr uint32_t BadIdentityTokenInvalid = 0x80200000u;
constexpr uint32_t BadIdentityTokenRejected = 0x80210000u;
constexpr uint32_t BadNonceInvalid = 0x80240000u;
constexpr uint32_t BadSecureChannelIdInvalid = 0x80220000u;
constexpr uint32_t BadSessionIdInvalid = 0x80250000u;
constexpr uint32_t BadSessionClosed = 0x80260000u;
constexpr uint32_t BadSessionNotActivated = 0x80270000u;
constexpr uint32_t BadNodeIdInvalid = 0x80330000u;
constexpr uint32_t BadNodeIdUnknown = 0x80340000u;
constexpr uint32_t BadNotSupported = 0x803D0000u;
constexpr uint32_t BadTypeMismatch = 0x80740000u;
constexpr uint32_t BadTcpMessageTypeInvalid = 0x807E0000u;
constexpr uint32_t BadTcpMessageTooLarge = 0x80800000u;
constexpr uint32_t BadTcpEndpointUrlInvalid = 0x80830000u;
constexpr uint32_t BadSecureChannelClosed = 0x80860000u;
constexpr uint32_t BadSecureChannelTokenUnknown = 0x80870000u;
constexpr uint32_t BadSequenceNumberInvalid = 0x80880000u;
constexpr uint32_t BadNotConnected = 0x808A0000u;
constexpr uint32_t BadConnectionClosed = 0x80AE0000u;
constexpr uint32_t BadInvalidArgument = 0x80AB0000u;
constexpr uint32_t BadSecurityPolicyRejected = 0x80550000u;
constexpr uint32_t BadRequestTooLarge = 0x80B80000u;
constexpr uint32_t BadResponseTooLarge = 0x80B90000u;
} // namespace status

constexpr bool isGood(uint32_t code)
{
    return (code & 0xC0000000u) == 0;
}
constexpr bool isBad(uint32_t code)
{
    return (code & 0x80000000u) != 0;
}
// "BadNodeIdUnknown" for the codes a user is likely to meet, the hexadecimal code otherwise.
std::string statusName(uint32_t code);

// Every failure of the client: a status code (the server's or the client's own) and a text for a person.
class Error : public std::runtime_error
{
public:
    Error(uint32_t code, const std::string &text);
    uint32_t code() const { return m_code; }

private:
    uint32_t m_code;
};

struct NodeId
{
    enum class Kind : uint8_t { Numeric, String, Guid, Opaque };
    uint16_t ns = 0;
    Kind kind = Kind::Numeric;
    uint32_t numeric = 0;
    std::string identifier; // the string id, the 16 bytes of a guid, or the opaque bytes

    static NodeId fromNumeric(uint16_t ns, uint32_t id) { return NodeId { ns, Kind::Numeric, id, {} }; }
    static NodeId fromString(uint16_t ns, std::string id) { return NodeId { ns, Kind::String, 0, std::move(id) }; }
    bool isNull() const { return ns == 0 && kind == Kind::Numeric && numeric == 0; }
    bool operator==(const NodeId &) const = default;
    auto operator<=>(const NodeId &) const = default;
    // "ns=2;s=Esteira.LeituraPronta", "i=85", "ns=1;g=...", "ns=3;b=<base64>".
    std::string toString() const;
};

// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" from the 16 bytes of a guid in wire order; empty for another length.
std::string guidText(std::string_view wire);

// A node id in its text form; a text without one of the prefixes "ns=", "i=", "s=", "g=", "b=" is a bare name:
// the string id in the default namespace. Empty when the text is not a valid node id.
std::optional<NodeId> parseNodeId(std::string_view text, uint16_t defaultNamespace);
// The name an item is registered by: the bare name for a string id in the default namespace, else the node id.
std::string itemName(const NodeId &node, uint16_t defaultNamespace);

struct ExpandedNodeId
{
    NodeId node;
    std::string namespaceUri;
    uint32_t serverIndex = 0;
    bool isLocal() const { return namespaceUri.empty() && serverIndex == 0; }
};

struct QualifiedName
{
    uint16_t ns = 0;
    std::string name;
};

struct LocalizedText
{
    std::string locale;
    std::string text;
};

// A scalar or a one-dimensional array. Integers of every width (UInt64 as its bit pattern) and DateTime live in
// integer, Float and Double in real; String, ByteString and XmlElement in text; node ids, guids, names and localized
// texts as their text form. Nested data values, extension objects and diagnostics are read past and kept empty.
struct Variant
{
    BuiltinType type = BuiltinType::Null;
    bool isArray = false;
    bool boolean = false;
    int64_t integer = 0;
    double real = 0;
    std::string text;
    std::vector<Variant> elements;

    bool isNull() const { return type == BuiltinType::Null; }
};

struct DataValue
{
    bool hasValue = false;
    Variant value;
    uint32_t status = status::Good;
    int64_t sourceTimestamp = 0; // 100 ns since 1601-01-01 UTC, 0 when absent
    int64_t serverTimestamp = 0;
};

// OPC UA's DateTime of now (the same count as a Windows file time).
int64_t dateTimeNow();

} // namespace korva::opc::ua
