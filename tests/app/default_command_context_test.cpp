/*
 * Checks the command context the build provides: the shape of the registry address and key, no
 * custom CA bundle, and the manager port.
 */
#include "app/default_command_context.hpp"

#include <gtest/gtest.h>

namespace lumoq {
namespace {

TEST(DefaultCommandContext, CarriesTheBuildSettings) {
  const CommandContext context = default_command_context();
  EXPECT_EQ(context.registry.base_url.rfind("https://", 0), 0u);
  EXPECT_EQ(context.registry.base_url.find('/', 8), std::string::npos);
  EXPECT_EQ(context.registry.public_key.size(), 44u);
  EXPECT_EQ(context.registry.public_key.back(), '=');
  EXPECT_FALSE(context.registry.ca_bundle.has_value());
  EXPECT_EQ(context.manager_port, 47101);
}

}  // namespace
}  // namespace lumoq
