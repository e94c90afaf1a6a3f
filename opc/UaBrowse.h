#pragma once

// The server's tags as a flat list, the way the station counts and names a server's items.

#include "UaClient.h"

namespace korva::opc::ua {

// The variables under the Objects folder, found through hierarchical references, folder by folder (breadth
// first, in the server's order), leaving out the standard namespace 0 (the Server object) and what lies below a
// variable. At most maxVariables, and no deeper than maxDepth folders.
std::vector<NodeId> browseVariables(Client &client, Deadline deadline, size_t maxVariables = 10000, int maxDepth = 8);

} // namespace korva::opc::ua
