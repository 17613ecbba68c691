#pragma once
// The local paths of a drop's URI list, in drop order.

#include <string>
#include <vector>

namespace lumoq::shell {

// Each file:// URI decoded to its local path; other URIs (links, remote files) are left out.
std::vector<std::string> local_paths(const std::vector<std::string>& uris);

}  // namespace lumoq::shell
