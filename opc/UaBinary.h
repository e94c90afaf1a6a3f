#pragma once

// OPC UA binary encoding: little-endian numbers, length-prefixed strings and arrays, node ids, variants and data
// values. The decoder never reads past its bytes, refuses an array longer than the bytes left could hold, bounds
// the elements of a message and the nesting of variants, data values and diagnostics; every refusal is an
// Error(BadDecodingError).

#include "UaTypes.h"

#include <string>
#include <string_view>

namespace korva::opc::ua {

class Encoder
{
public:
    void byte(uint8_t value) { m_bytes.push_back(char(value)); }
    void boolean(bool value) { byte(value ? 1 : 0); }
    void int16(int16_t value) { uint16(uint16_t(value)); }
    void uint16(uint16_t value);
    void int32(int32_t value) { uint32(uint32_t(value)); }
    void uint32(uint32_t value);
    void int64(int64_t value) { uint64(uint64_t(value)); }
    void uint64(uint64_t value);
    void float32(float value);
    void float64(double value);
    void string(std::string_view value);
    void nullString() { int32(-1); }
    void byteString(std::string_view value) { string(value); }
    void nullByteString() { int32(-1); }
    void nodeId(const NodeId &node);
    void qualifiedName(const QualifiedName &name);
    void localizedText(const LocalizedText &text);
    // A scalar variant of the types a write can carry (Boolean to ByteString); Error(BadEncodingError) otherwise.
    void variant(const Variant &value);
    void emptyExtensionObject();
    void extensionObject(uint32_t encodingId, std::string_view body);
    void raw(std::string_view bytes) { m_bytes.append(bytes); }

    std::string &bytes() { return m_bytes; }
    size_t size() const { return m_bytes.size(); }
    void patchUint32(size_t offset, uint32_t value);

private:
    std::string m_bytes;
};

class Decoder
{
public:
    // Array elements one message may hold in all: bounds the memory a decoded message takes.
    static constexpr size_t kMaxElements = size_t(1) << 18;

    explicit Decoder(std::string_view bytes)
        : m_bytes(bytes)
    { }

    uint8_t byte();
    bool boolean() { return byte() != 0; }
    int8_t sbyte() { return int8_t(byte()); }
    int16_t int16() { return int16_t(uint16()); }
    uint16_t uint16();
    int32_t int32() { return int32_t(uint32()); }
    uint32_t uint32();
    int64_t int64() { return int64_t(uint64()); }
    uint64_t uint64();
    float float32();
    double float64();
    std::string string();
    std::string byteString() { return string(); }
    std::string guid();
    NodeId nodeId();
    ExpandedNodeId expandedNodeId();
    QualifiedName qualifiedName();
    LocalizedText localizedText();
    Variant variant();
    DataValue dataValue();
    void skipDiagnosticInfo();
    void skipExtensionObject();
    // An array's element count; a null array (-1) is empty. Each element takes at least minElementSize bytes, so a
    // count the bytes left cannot hold is refused before anything is allocated.
    size_t arrayLength(size_t minElementSize = 1);
    std::string_view take(size_t count);

    size_t remaining() const { return m_bytes.size() - m_position; }
    size_t position() const { return m_position; }

private:
    class Nesting;
    NodeId nodeIdBody(uint8_t encoding);
    Variant scalar(BuiltinType type);
    void need(size_t count) const;

    std::string_view m_bytes;
    size_t m_position = 0;
    int m_depth = 0;
    size_t m_elementBudget = kMaxElements;
};

} // namespace korva::opc::ua
