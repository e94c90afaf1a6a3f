#include "UaBrowse.h"

#include <set>

namespace korva::opc::ua {

namespace {

constexpr uint32_t kObjectsFolder = 85;
constexpr uint32_t kReferencesPerNode = 1000;
constexpr size_t kNodesPerRequest = 100;

// Every reference of the nodes, following continuation points to the end.
std::vector<ReferenceDescription> references(Client &client, const std::vector<NodeId> &nodes, Deadline deadline)
{
    std::vector<ReferenceDescription> found;
    std::vector<BrowseDescription> request;
    for (const auto &node : nodes)
        request.push_back({ node, uint32_t(nodeclass::Object | nodeclass::Variable) });
    auto results = client.browse(request, kReferencesPerNode, deadline);
    while (!results.empty()) {
        std::vector<std::string> continuation;
        for (auto &result : results) {
            if (isBad(result.status))
                continue;
            for (auto &reference : result.references)
                found.push_back(std::move(reference));
            if (!result.continuationPoint.empty())
                continuation.push_back(std::move(result.continuationPoint));
        }
        if (continuation.empty())
            break;
        results = client.browseNext(continuation, false, deadline);
    }
    return found;
}

} // namespace

std::vector<NodeId> browseVariables(Client &client, Deadline deadline, size_t maxVariables, int maxDepth)
{
    std::vector<NodeId> variables;
    std::set<NodeId> seen;
    std::vector<NodeId> level { NodeId::fromNumeric(0, kObjectsFolder) };
    for (int depth = 0; depth < maxDepth && !level.empty(); ++depth) {
        std::vector<NodeId> folders;
        for (size_t start = 0; start < level.size(); start += kNodesPerRequest) {
            const std::vector<NodeId> batch(
                level.begin() + long(start), level.begin() + long(std::min(level.size(), start + kNodesPerRequest)));
            for (auto &reference : references(client, batch, deadline)) {
                const NodeId &node = reference.nodeId.node;
                if (!reference.nodeId.isLocal() || node.ns == 0 || !seen.insert(node).second)
                    continue;
                if (reference.nodeClass == nodeclass::Variable) {
                    variables.push_back(node);
                    if (variables.size() >= maxVariables)
                        return variables;
                } else if (reference.nodeClass == nodeclass::Object) {
                    folders.push_back(node);
                }
            }
        }
        level = std::move(folders);
    }
    return variables;
}

} // namespace korva::opc::ua
