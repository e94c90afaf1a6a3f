// Node ids as an operator or a station setting types them ("ns=2;s=...", "i=85", "g=...", "b=...", a bare name)
// and as a server sends them. A text that parses must print back to a text that parses to the same node, and must
// survive the binary encoding unchanged; any bytes decoded as a node id must encode back to a node id that decodes
// the same. Refusing with ua::Error or an empty parse is the expected way out; anything else is a finding.
//
// The first byte chooses the way in: text or binary, and the default namespace of bare names.

#include "UaBinary.h"

#include <cstdlib>

using namespace korva::opc;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

ua::NodeId roundTrip(const ua::NodeId &node)
{
    ua::Encoder e;
    e.nodeId(node);
    ua::Decoder d(e.bytes());
    ua::NodeId back = d.nodeId();
    check(d.remaining() == 0);
    return back;
}

void text(std::string_view bytes, uint16_t defaultNamespace)
{
    const auto node = ua::parseNodeId(bytes, defaultNamespace);
    if (!node)
        return;
    const auto again = ua::parseNodeId(node->toString(), defaultNamespace);
    check(again && *again == *node);
    check(ua::parseNodeId(ua::itemName(*node, defaultNamespace), defaultNamespace) == node);
    check(roundTrip(*node) == *node);
}

void binary(std::string_view bytes)
{
    ua::Decoder d(bytes);
    const ua::NodeId node = d.nodeId();
    check(roundTrip(node) == node);
    const auto parsed = ua::parseNodeId(node.toString(), 0);
    check(parsed && *parsed == node);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char *>(data) + 1, size - 1);
    try {
        if (data[0] & 1)
            binary(bytes);
        else
            text(bytes, uint16_t(data[0] >> 1));
    } catch (const ua::Error &) {
        // Refused.
    }
    return 0;
}
