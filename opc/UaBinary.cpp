#include "UaBinary.h"

#include <bit>
#include <cstring>

namespace korva::opc::ua {

namespace {

constexpr int kMaxNesting = 16;

[[noreturn]] void malformed(const char *what)
{
    throw Error(status::BadDecodingError, std::string("malformed message: ") + what);
}

} // namespace

// Bounds the recursion of variants, data values and diagnostics that a message can nest into each other.
class Decoder::Nesting
{
public:
    explicit Nesting(Decoder &decoder)
        : m_decoder(decoder)
    {
        if (++m_decoder.m_depth > kMaxNesting)
            malformed("nesting too deep");
    }
    ~Nesting() { --m_decoder.m_depth; }
    Nesting(const Nesting &) = delete;
    Nesting &operator=(const Nesting &) = delete;

private:
    Decoder &m_decoder;
};

void Encoder::uint16(uint16_t value)
{
    byte(uint8_t(value));
    byte(uint8_t(value >> 8));
}

void Encoder::uint32(uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        byte(uint8_t(value >> (8 * i)));
}

void Encoder::uint64(uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        byte(uint8_t(value >> (8 * i)));
}

void Encoder::float32(float value)
{
    uint32(std::bit_cast<uint32_t>(value));
}

void Encoder::float64(double value)
{
    uint64(std::bit_cast<uint64_t>(value));
}

void Encoder::string(std::string_view value)
{
    int32(int32_t(value.size()));
    raw(value);
}

void Encoder::nodeId(const NodeId &node)
{
    switch (node.kind) {
    case NodeId::Kind::Numeric:
        if (node.ns == 0 && node.numeric <= 0xFF) {
            byte(0x00);
            byte(uint8_t(node.numeric));
        } else if (node.ns <= 0xFF && node.numeric <= 0xFFFF) {
            byte(0x01);
            byte(uint8_t(node.ns));
            uint16(uint16_t(node.numeric));
        } else {
            byte(0x02);
            uint16(node.ns);
            uint32(node.numeric);
        }
        return;
    case NodeId::Kind::String:
        byte(0x03);
        uint16(node.ns);
        string(node.identifier);
        return;
    case NodeId::Kind::Guid:
        byte(0x04);
        uint16(node.ns);
        raw(node.identifier.size() == 16 ? node.identifier : std::string(16, '\0'));
        return;
    case NodeId::Kind::Opaque:
        byte(0x05);
        uint16(node.ns);
        byteString(node.identifier);
        return;
    }
}

void Encoder::qualifiedName(const QualifiedName &name)
{
    uint16(name.ns);
    string(name.name);
}

void Encoder::localizedText(const LocalizedText &text)
{
    byte(uint8_t((text.locale.empty() ? 0 : 1) | (text.text.empty() ? 0 : 2)));
    if (!text.locale.empty())
        string(text.locale);
    if (!text.text.empty())
        string(text.text);
}

void Encoder::variant(const Variant &value)
{
    if (value.isArray)
        throw Error(status::BadEncodingError, "arrays are not written");
    byte(uint8_t(value.type));
    switch (value.type) {
    case BuiltinType::Null:
        return;
    case BuiltinType::Boolean:
        return boolean(value.boolean);
    case BuiltinType::SByte:
    case BuiltinType::Byte:
        return byte(uint8_t(value.integer));
    case BuiltinType::Int16:
    case BuiltinType::UInt16:
        return uint16(uint16_t(value.integer));
    case BuiltinType::Int32:
    case BuiltinType::UInt32:
        return uint32(uint32_t(value.integer));
    case BuiltinType::Int64:
    case BuiltinType::UInt64:
    case BuiltinType::DateTime:
        return int64(value.integer);
    case BuiltinType::Float:
        return float32(float(value.real));
    case BuiltinType::Double:
        return float64(value.real);
    case BuiltinType::String:
    case BuiltinType::ByteString:
        return string(value.text);
    default:
        throw Error(status::BadEncodingError,
            std::string("values of type ") + builtinTypeName(value.type) + " are not written");
    }
}

void Encoder::emptyExtensionObject()
{
    byte(0x00); // type id: the null node id
    byte(0x00);
    byte(0x00); // no body
}

void Encoder::extensionObject(uint32_t encodingId, std::string_view body)
{
    nodeId(NodeId::fromNumeric(0, encodingId));
    byte(0x01);
    byteString(body);
}

void Encoder::patchUint32(size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        m_bytes[offset + size_t(i)] = char(uint8_t(value >> (8 * i)));
}

void Decoder::need(size_t count) const
{
    if (count > remaining())
        malformed("truncated");
}

std::string_view Decoder::take(size_t count)
{
    need(count);
    const auto bytes = m_bytes.substr(m_position, count);
    m_position += count;
    return bytes;
}

uint8_t Decoder::byte()
{
    need(1);
    return uint8_t(m_bytes[m_position++]);
}

uint16_t Decoder::uint16()
{
    const auto b = take(2);
    return uint16_t(uint8_t(b[0]) | uint8_t(b[1]) << 8);
}

uint32_t Decoder::uint32()
{
    const auto b = take(4);
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | uint8_t(b[size_t(i)]);
    return value;
}

uint64_t Decoder::uint64()
{
    const auto b = take(8);
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | uint8_t(b[size_t(i)]);
    return value;
}

float Decoder::float32()
{
    return std::bit_cast<float>(uint32());
}

double Decoder::float64()
{
    return std::bit_cast<double>(uint64());
}

std::string Decoder::string()
{
    const int32_t length = int32();
    if (length < 0) {
        if (length != -1)
            malformed("negative length");
        return {};
    }
    return std::string(take(size_t(length)));
}

std::string Decoder::guid()
{
    return std::string(take(16));
}

size_t Decoder::arrayLength(size_t minElementSize)
{
    const int32_t length = int32();
    if (length < 0) {
        if (length != -1)
            malformed("negative array length");
        return 0;
    }
    if (size_t(length) > remaining() / (minElementSize ? minElementSize : 1))
        malformed("array longer than the message");
    // A decoded element takes far more memory than its bytes on the wire: the budget bounds the whole message.
    if (size_t(length) > m_elementBudget)
        malformed("too many elements");
    m_elementBudget -= size_t(length);
    return size_t(length);
}

NodeId Decoder::nodeIdBody(uint8_t encoding)
{
    NodeId node;
    switch (encoding) {
    case 0x00:
        node.numeric = byte();
        break;
    case 0x01:
        node.ns = byte();
        node.numeric = uint16();
        break;
    case 0x02:
        node.ns = uint16();
        node.numeric = uint32();
        break;
    case 0x03:
        node.ns = uint16();
        node.kind = NodeId::Kind::String;
        node.identifier = string();
        break;
    case 0x04:
        node.ns = uint16();
        node.kind = NodeId::Kind::Guid;
        node.identifier = guid();
        break;
    case 0x05:
        node.ns = uint16();
        node.kind = NodeId::Kind::Opaque;
        node.identifier = byteString();
        break;
    default:
        malformed("unknown node id encoding");
    }
    return node;
}

NodeId Decoder::nodeId()
{
    // Only an expanded node id may carry the namespace-uri and server-index flags.
    return nodeIdBody(byte());
}

ExpandedNodeId Decoder::expandedNodeId()
{
    const uint8_t encoding = byte();
    ExpandedNodeId expanded;
    expanded.node = nodeIdBody(encoding & 0x3F);
    if (encoding & 0x80)
        expanded.namespaceUri = string();
    if (encoding & 0x40)
        expanded.serverIndex = uint32();
    return expanded;
}

QualifiedName Decoder::qualifiedName()
{
    QualifiedName name;
    name.ns = uint16();
    name.name = string();
    return name;
}

LocalizedText Decoder::localizedText()
{
    LocalizedText text;
    const uint8_t mask = byte();
    if (mask & 0x01)
        text.locale = string();
    if (mask & 0x02)
        text.text = string();
    return text;
}

void Decoder::skipDiagnosticInfo()
{
    Nesting nesting(*this);
    const uint8_t mask = byte();
    if (mask & 0x01)
        int32(); // symbolic id
    if (mask & 0x02)
        int32(); // namespace uri
    if (mask & 0x08)
        int32(); // locale
    if (mask & 0x04)
        int32(); // localized text
    if (mask & 0x10)
        string(); // additional info
    if (mask & 0x20)
        uint32(); // inner status code
    if (mask & 0x40)
        skipDiagnosticInfo();
}

void Decoder::skipExtensionObject()
{
    nodeId();
    const uint8_t encoding = byte();
    if (encoding == 0x01 || encoding == 0x02) {
        const int32_t length = int32();
        if (length > 0)
            take(size_t(length));
    } else if (encoding != 0x00) {
        malformed("unknown extension object encoding");
    }
}

Variant Decoder::scalar(BuiltinType type)
{
    Variant value;
    value.type = type;
    switch (type) {
    case BuiltinType::Null:
        break;
    case BuiltinType::Boolean:
        value.boolean = boolean();
        break;
    case BuiltinType::SByte:
        value.integer = sbyte();
        break;
    case BuiltinType::Byte:
        value.integer = byte();
        break;
    case BuiltinType::Int16:
        value.integer = int16();
        break;
    case BuiltinType::UInt16:
        value.integer = uint16();
        break;
    case BuiltinType::Int32:
        value.integer = int32();
        break;
    case BuiltinType::UInt32:
    case BuiltinType::StatusCode:
        value.integer = uint32();
        break;
    case BuiltinType::Int64:
    case BuiltinType::UInt64:
    case BuiltinType::DateTime:
        value.integer = int64();
        break;
    case BuiltinType::Float:
        value.real = float32();
        break;
    case BuiltinType::Double:
        value.real = float64();
        break;
    case BuiltinType::String:
    case BuiltinType::ByteString:
    case BuiltinType::XmlElement:
        value.text = string();
        break;
    case BuiltinType::Guid:
        value.text = guidText(guid());
        break;
    case BuiltinType::NodeId:
        value.text = nodeId().toString();
        break;
    case BuiltinType::ExpandedNodeId:
        value.text = expandedNodeId().node.toString();
        break;
    case BuiltinType::QualifiedName:
        value.text = qualifiedName().name;
        break;
    case BuiltinType::LocalizedText:
        value.text = localizedText().text;
        break;
    case BuiltinType::ExtensionObject:
        skipExtensionObject();
        break;
    case BuiltinType::DataValue:
        dataValue();
        break;
    case BuiltinType::Variant:
        value = variant();
        break;
    case BuiltinType::DiagnosticInfo:
        skipDiagnosticInfo();
        break;
    }
    return value;
}

Variant Decoder::variant()
{
    Nesting nesting(*this);
    const uint8_t encoding = byte();
    const uint8_t typeId = encoding & 0x3F;
    if (typeId > kLastBuiltinType)
        malformed("unknown variant type");
    const auto type = BuiltinType(typeId);
    if (!(encoding & 0x80)) {
        if (encoding & 0x40)
            malformed("dimensions on a scalar");
        return scalar(type);
    }
    Variant array;
    array.type = type;
    array.isArray = true;
    // Booleans and bytes take one byte each, every other element at least one (a null variant) or more.
    const size_t count = arrayLength(1);
    array.elements.reserve(count);
    for (size_t i = 0; i < count; ++i)
        array.elements.push_back(scalar(type));
    if (encoding & 0x40) {
        const size_t dimensions = arrayLength(4);
        for (size_t i = 0; i < dimensions; ++i)
            int32();
    }
    return array;
}

DataValue Decoder::dataValue()
{
    Nesting nesting(*this);
    DataValue value;
    const uint8_t mask = byte();
    if (mask & 0x01) {
        value.hasValue = true;
        value.value = variant();
    }
    if (mask & 0x02)
        value.status = uint32();
    if (mask & 0x04)
        value.sourceTimestamp = int64();
    if (mask & 0x10)
        uint16(); // source picoseconds
    if (mask & 0x08)
        value.serverTimestamp = int64();
    if (mask & 0x20)
        uint16(); // server picoseconds
    return value;
}

} // namespace korva::opc::ua
