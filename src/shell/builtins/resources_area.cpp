// The resources area: letting go of one of the window's resources by its number.

#include "shell/builtins/builtin_env.hpp"

namespace lumoq::shell {

void add_resources_area(Implementations& table) {
  table["resources.close"] = [](BuiltinEnv& env, const BuiltinArgs& args) -> Result<Reply> {
    Result<ResourceId> rid = args.rid("rid");
    if (!rid) return rid.failure();
    if (!env.state.resources.close(*rid)) {
      return fail("there is no resource " + std::to_string(*rid));
    }
    return json_result(nullptr);
  };
}

}  // namespace lumoq::shell
