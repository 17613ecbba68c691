#pragma once
// A window's resources (images, menus and their items, tray icons), referred to by number from
// the page. A resource lives while the table holds it or something built from it still uses it
// (an image set as a menu item's icon); the table lets go on "resources.close" and when the
// window goes.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "lumoq/result.hpp"
#include "shell/builtins/builtin_args.hpp"

namespace lumoq::shell {

struct Resource {
  virtual ~Resource() = default;
  virtual std::string_view kind() const = 0;  // "image", "menu", "menu item", "tray icon"
};

class ResourceTable {
 public:
  ResourceId add(std::shared_ptr<Resource> resource);
  // The resource's number, when the table holds it.
  std::optional<ResourceId> find(const Resource& resource) const;
  // False when there is no such resource.
  bool close(ResourceId id);
  void each(const std::function<void(ResourceId, Resource&)>& visit) const;
  std::size_t size() const { return resources_.size(); }

  template <class T>
  Result<std::shared_ptr<T>> get(ResourceId id) const {
    const auto at = resources_.find(id);
    if (at == resources_.end()) return fail("there is no resource " + std::to_string(id));
    auto typed = std::dynamic_pointer_cast<T>(at->second);
    if (!typed) {
      return fail("the resource " + std::to_string(id) + " is a " +
                  std::string(at->second->kind()) + ", not a " + std::string(T::KIND));
    }
    return typed;
  }

 private:
  std::map<ResourceId, std::shared_ptr<Resource>> resources_;
  ResourceId next_ = 1;
};

}  // namespace lumoq::shell
