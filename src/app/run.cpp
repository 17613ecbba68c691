#include "app/run.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "app/context_thread.hpp"
#include "commands/command_context.hpp"
#include "commands/dispatch.hpp"
#include "runtime/runtime.hpp"
#include "shell/shell.hpp"

namespace lumoq {

namespace {

void report(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

// The command tasks' run time, made when the first call arrives; it lives until the process
// ends.
class CommandRuntime {
 public:
  Runtime& get() {
    std::call_once(made_, [this] { runtime_ = std::make_unique<Runtime>(); });
    return *runtime_;
  }

 private:
  std::once_flag made_;
  std::unique_ptr<Runtime> runtime_;
};

}  // namespace

void run(CommandContext command_context) {
  Result<shell::ShellBuilder> builder = shell::ShellBuilder::make();
  if (!builder) return report(builder.error());
  auto runtime = std::make_shared<CommandRuntime>();
  auto commands = std::make_shared<const CommandContext>(std::move(command_context));
  builder->set_command_handler([runtime, commands](Call call) {
    Runtime* tasks = nullptr;
    try {
      tasks = &runtime->get();
    } catch (const std::exception& error) {  // its threads could not start; the next call retries
      call.reply.send(ErrorReply{std::string("the commands cannot run: ") + error.what()});
      return true;
    }
    return handle_invoke(std::move(call), *tasks, commands);
  });

  Result<shell::AppContext> context = build_context_on_thread(shell::embedded_asset_source());
  if (!context) return report(context.error());

  Result<std::unique_ptr<shell::Shell>> shell = std::move(*builder).build(std::move(*context));
  if (!shell) return report("error while running LUMOQ Fingerprint: " + shell.error());
  const int status = (*shell)->run();
  // Commands may still be waiting (a registration can wait minutes for its approval): the
  // process ends here without waiting for them.
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace lumoq
