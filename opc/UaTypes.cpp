#include "UaTypes.h"

#include <array>
#include <charconv>
#include <cstdio>

namespace korva::opc::ua {

namespace {

struct StatusEntry
{
    uint32_t code;
    const char *name;
};

// The codes a plant's IT is likely to meet from a PLC or from this client.
constexpr StatusEntry kStatusNames[] = {
    { 0x00000000u, "Good" },
    { 0x00A50000u, "GoodNoData" },
    { 0x40900000u, "UncertainLastUsableValue" },
    { 0x40920000u, "UncertainInitialValue" },
    { 0x80010000u, "BadUnexpectedError" },
    { 0x80020000u, "BadInternalError" },
    { 0x80030000u, "BadOutOfMemory" },
    { 0x80040000u, "BadResourceUnavailable" },
    { 0x80050000u, "BadCommunicationError" },
    { 0x80060000u, "BadEncodingError" },
    { 0x80070000u, "BadDecodingError" },
    { 0x80080000u, "BadEncodingLimitsExceeded" },
    { 0x80090000u, "BadUnknownResponse" },
    { 0x800A0000u, "BadTimeout" },
    { 0x800B0000u, "BadServiceUnsupported" },
    { 0x800C0000u, "BadShutdown" },
    { 0x800D0000u, "BadServerNotConnected" },
    { 0x800E0000u, "BadServerHalted" },
    { 0x800F0000u, "BadNothingToDo" },
    { 0x80100000u, "BadTooManyOperations" },
    { 0x80120000u, "BadCertificateInvalid" },
    { 0x80130000u, "BadSecurityChecksFailed" },
    { 0x80140000u, "BadCertificateTimeInvalid" },
    { 0x80160000u, "BadCertificateHostNameInvalid" },
    { 0x801A0000u, "BadCertificateUntrusted" },
    { 0x801F0000u, "BadUserAccessDenied" },
    { 0x80200000u, "BadIdentityTokenInvalid" },
    { 0x80210000u, "BadIdentityTokenRejected" },
    { 0x80220000u, "BadSecureChannelIdInvalid" },
    { 0x80240000u, "BadNonceInvalid" },
    { 0x80250000u, "BadSessionIdInvalid" },
    { 0x80260000u, "BadSessionClosed" },
    { 0x80270000u, "BadSessionNotActivated" },
    { 0x802A0000u, "BadRequestHeaderInvalid" },
    { 0x80310000u, "BadNoCommunication" },
    { 0x80320000u, "BadWaitingForInitialData" },
    { 0x80330000u, "BadNodeIdInvalid" },
    { 0x80340000u, "BadNodeIdUnknown" },
    { 0x80350000u, "BadAttributeIdInvalid" },
    { 0x80360000u, "BadIndexRangeInvalid" },
    { 0x80380000u, "BadDataEncodingInvalid" },
    { 0x80390000u, "BadDataEncodingUnsupported" },
    { 0x803A0000u, "BadNotReadable" },
    { 0x803B0000u, "BadNotWritable" },
    { 0x803C0000u, "BadOutOfRange" },
    { 0x803D0000u, "BadNotSupported" },
    { 0x803E0000u, "BadNotFound" },
    { 0x804A0000u, "BadContinuationPointInvalid" },
    { 0x804B0000u, "BadNoContinuationPoints" },
    { 0x80540000u, "BadSecurityModeRejected" },
    { 0x80550000u, "BadSecurityPolicyRejected" },
    { 0x80560000u, "BadTooManySessions" },
    { 0x80730000u, "BadWriteNotSupported" },
    { 0x80740000u, "BadTypeMismatch" },
    { 0x807D0000u, "BadTcpServerTooBusy" },
    { 0x807E0000u, "BadTcpMessageTypeInvalid" },
    { 0x807F0000u, "BadTcpSecureChannelUnknown" },
    { 0x80800000u, "BadTcpMessageTooLarge" },
    { 0x80810000u, "BadTcpNotEnoughResources" },
    { 0x80820000u, "BadTcpInternalError" },
    { 0x80830000u, "BadTcpEndpointUrlInvalid" },
    { 0x80840000u, "BadRequestInterrupted" },
    { 0x80850000u, "BadRequestTimeout" },
    { 0x80860000u, "BadSecureChannelClosed" },
    { 0x80870000u, "BadSecureChannelTokenUnknown" },
    { 0x80880000u, "BadSequenceNumberInvalid" },
    { 0x80890000u, "BadConfigurationError" },
    { 0x808A0000u, "BadNotConnected" },
    { 0x808B0000u, "BadDeviceFailure" },
    { 0x808D0000u, "BadOutOfService" },
    { 0x80AB0000u, "BadInvalidArgument" },
    { 0x80AC0000u, "BadConnectionRejected" },
    { 0x80AD0000u, "BadDisconnect" },
    { 0x80AE0000u, "BadConnectionClosed" },
    { 0x80AF0000u, "BadInvalidState" },
    { 0x80B80000u, "BadRequestTooLarge" },
    { 0x80B90000u, "BadResponseTooLarge" },
    { 0x80BE0000u, "BadProtocolVersionUnsupported" },
};

constexpr std::array<const char *, kLastBuiltinType + 1> kTypeNames
    = { "Null", "Boolean", "SByte", "Byte", "Int16", "UInt16", "Int32", "UInt32", "Int64", "UInt64", "Float", "Double",
          "String", "DateTime", "Guid", "ByteString", "XmlElement", "NodeId", "ExpandedNodeId", "StatusCode",
          "QualifiedName", "LocalizedText", "ExtensionObject", "DataValue", "Variant", "DiagnosticInfo" };

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string toBase64(std::string_view bytes)
{
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t n = uint32_t(uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size())
            n |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size())
            n |= uint8_t(bytes[i + 2]);
        out += kBase64[(n >> 18) & 63];
        out += kBase64[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? kBase64[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kBase64[n & 63] : '=';
    }
    return out;
}

std::optional<std::string> fromBase64(std::string_view text)
{
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        if (c == '=')
            break;
        const char *at = std::char_traits<char>::find(kBase64, 64, c);
        if (!at)
            return std::nullopt;
        bits = (bits << 6) | uint32_t(at - kBase64);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += char((bits >> count) & 0xFF);
        }
    }
    return out;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The 16 bytes of a guid in its wire order (Data1..3 little-endian) from "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx".
std::optional<std::string> parseGuid(std::string_view text)
{
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        return std::nullopt;
    std::string hex;
    for (const char c : text)
        if (c != '-')
            hex += c;
    if (hex.size() != 32) // a dash in place of a digit
        return std::nullopt;
    std::array<uint8_t, 16> b {};
    for (size_t i = 0; i < 16; ++i) {
        const int hi = hexValue(hex[2 * i]), lo = hexValue(hex[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        b[i] = uint8_t(hi * 16 + lo);
    }
    const std::array<int, 16> order = { 3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15 };
    std::string wire(16, '\0');
    for (size_t i = 0; i < 16; ++i)
        wire[i] = char(b[size_t(order[i])]);
    return wire;
}

template <typename T> bool parseNumber(std::string_view text, T &value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

} // namespace

const char *builtinTypeName(BuiltinType type)
{
    const auto index = size_t(type);
    return index < kTypeNames.size() ? kTypeNames[index] : "Unknown";
}

std::string statusName(uint32_t code)
{
    for (const auto &entry : kStatusNames)
        if (entry.code == (code & 0xFFFF0000u))
            return entry.name;
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", code);
    return text;
}

Error::Error(uint32_t code, const std::string &text)
    : std::runtime_error(text)
    , m_code(code)
{ }

std::string guidText(std::string_view wire)
{
    if (wire.size() != 16)
        return {};
    const auto b = [&](size_t i) { return unsigned(uint8_t(wire[i])); };
    char text[40];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b(3), b(2),
        b(1), b(0), b(5), b(4), b(7), b(6), b(8), b(9), b(10), b(11), b(12), b(13), b(14), b(15));
    return text;
}

std::string NodeId::toString() const
{
    std::string text = ns ? "ns=" + std::to_string(ns) + ";" : std::string();
    switch (kind) {
    case Kind::Numeric:
        return text + "i=" + std::to_string(numeric);
    case Kind::String:
        return text + "s=" + identifier;
    case Kind::Guid:
        return text + "g=" + guidText(identifier);
    case Kind::Opaque:
        return text + "b=" + toBase64(identifier);
    }
    return text;
}

std::optional<NodeId> parseNodeId(std::string_view text, uint16_t defaultNamespace)
{
    const auto starts = [&](std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; };
    if (!starts("ns=") && !starts("i=") && !starts("s=") && !starts("g=") && !starts("b=")) {
        if (text.empty())
            return std::nullopt;
        return NodeId::fromString(defaultNamespace, std::string(text));
    }
    NodeId node;
    if (starts("ns=")) {
        const auto semicolon = text.find(';');
        if (semicolon == std::string_view::npos || !parseNumber(text.substr(3, semicolon - 3), node.ns))
            return std::nullopt;
        text.remove_prefix(semicolon + 1);
    }
    if (text.size() < 2 || text[1] != '=')
        return std::nullopt;
    const std::string_view id = text.substr(2);
    switch (text[0]) {
    case 'i':
        node.kind = NodeId::Kind::Numeric;
        if (!parseNumber(id, node.numeric))
            return std::nullopt;
        return node;
    case 's':
        node.kind = NodeId::Kind::String;
        node.identifier = std::string(id);
        return node;
    case 'g':
        if (auto guid = parseGuid(id)) {
            node.kind = NodeId::Kind::Guid;
            node.identifier = std::move(*guid);
            return node;
        }
        return std::nullopt;
    case 'b':
        if (auto bytes = fromBase64(id)) {
            node.kind = NodeId::Kind::Opaque;
            node.identifier = std::move(*bytes);
            return node;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

std::string itemName(const NodeId &node, uint16_t defaultNamespace)
{
    if (node.ns == defaultNamespace && node.kind == NodeId::Kind::String) {
        // A string id that reads as a node id must keep its prefix to come back as the same node.
        const auto parsed = parseNodeId(node.identifier, defaultNamespace);
        if (parsed && *parsed == node)
            return node.identifier;
    }
    return node.toString();
}

int64_t dateTimeNow()
{
    using namespace std::chrono;
    // 11644473600 s from 1601-01-01 to 1970-01-01.
    const auto since1970 = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    return since1970 / 100 + 116444736000000000LL;
}

} // namespace korva::opc::ua
