// The compiled-in values of the command context. Both come from build settings
// (LUMOQ_REGISTRY_BASE_URL, LUMOQ_REGISTRY_PUBLIC_KEY), passed as compile definitions.
#include "app/default_command_context.hpp"

#ifndef LUMOQ_REGISTRY_BASE_URL
#error "LUMOQ_REGISTRY_BASE_URL must be set by the build"
#endif
#ifndef LUMOQ_REGISTRY_PUBLIC_KEY
#error "LUMOQ_REGISTRY_PUBLIC_KEY must be set by the build"
#endif

namespace lumoq {

CommandContext default_command_context() {
  CommandContext context;
  context.registry.base_url = LUMOQ_REGISTRY_BASE_URL;
  context.registry.public_key = LUMOQ_REGISTRY_PUBLIC_KEY;
  return context;
}

}  // namespace lumoq
