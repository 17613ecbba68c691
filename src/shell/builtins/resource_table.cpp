/*
 * Keeps a window's resources in a map keyed by number; numbers start at 1 and only grow, so a
 * closed number is not handed out again, and find and each walk the map in number order.
 */
#include "shell/builtins/resource_table.hpp"

namespace lumoq::shell {

ResourceId ResourceTable::add(std::shared_ptr<Resource> resource) {
  const ResourceId id = next_++;
  resources_.emplace(id, std::move(resource));
  return id;
}

std::optional<ResourceId> ResourceTable::find(const Resource& resource) const {
  // Compares addresses, so only the very object the table holds matches, not an equal copy.
  for (const auto& [id, held] : resources_) {
    if (held.get() == &resource) return id;
  }
  return std::nullopt;
}

bool ResourceTable::close(ResourceId id) {
  // Taken out first: a resource's destructor may reach back into the table.
  const auto at = resources_.find(id);
  if (at == resources_.end()) return false;
  const std::shared_ptr<Resource> gone = std::move(at->second);
  resources_.erase(at);
  return true;
}

void ResourceTable::each(const std::function<void(ResourceId, Resource&)>& visit) const {
  for (const auto& [id, resource] : resources_) visit(id, *resource);
}

}  // namespace lumoq::shell
