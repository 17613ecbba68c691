#include "app/context_thread.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "app/app_context.hpp"

namespace lumoq {

namespace {

struct Job {
  shell::AssetSource assets;
  std::optional<shell::AppContext> context;
};

void* build(void* data) {
  auto& job = *static_cast<Job*>(data);
  try {
    job.context = build_app_context(std::move(job.assets));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "thread 'lumoq-context' failed: %s\n", error.what());
  } catch (...) {
    std::fprintf(stderr, "thread 'lumoq-context' failed\n");
  }
  return nullptr;
}

}  // namespace

Result<shell::AppContext> build_context_on_thread(shell::AssetSource assets) {
  Job job{std::move(assets), std::nullopt};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, CONTEXT_STACK_SIZE);
  pthread_t thread;
  const int created = pthread_create(&thread, &attributes, build, &job);
  pthread_attr_destroy(&attributes);
  if (created != 0) {
    return fail(std::string("unable to create thread with 8MiB stack: ") + std::strerror(created));
  }
  pthread_setname_np(thread, "lumoq-context");
  const int joined = pthread_join(thread, nullptr);
  if (joined != 0) {
    return fail(std::string("failed to join the start-up thread: ") + std::strerror(joined));
  }
  if (!job.context) return fail("the generated application context failed during creation");
  return std::move(*job.context);
}

}  // namespace lumoq
