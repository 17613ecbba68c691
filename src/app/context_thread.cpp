/*
 * Runs a job on a new thread with a chosen stack size and blocks until it finishes.
 * build_context_on_thread uses this to call build_app_context on an 8 MiB stack. It captures the
 * result and the assets by reference, which stays valid only because run_on_own_stack joins the
 * thread before it returns.
 */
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

// Calls the job directly, with nothing around it to catch an exception, so the job itself has to
// catch everything.
void* run_job(void* data) {
  (*static_cast<const std::function<void()>*>(data))();
  return nullptr;
}

}  // namespace

Status run_on_own_stack(std::size_t stack_size, const std::function<void()>& job) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  const int sized = pthread_attr_setstacksize(&attributes, stack_size);
  pthread_t thread;
  // If setting the stack size fails, its error code is used as the creation error and no thread is
  // started, so both cases produce the same message.
  const int created = sized != 0 ? sized
                                 : pthread_create(&thread, &attributes, run_job,
                                                  const_cast<std::function<void()>*>(&job));
  pthread_attr_destroy(&attributes);
  if (created != 0) {
    // The shift gives whole MiB: 8u << 20 prints as 8.
    return fail("unable to create thread with " + std::to_string(stack_size >> 20) +
                "MiB stack: " + std::strerror(created));
  }
  // The name is set only after the thread exists, and its result is ignored.
  pthread_setname_np(thread, "lumoq-context");
  const int joined = pthread_join(thread, nullptr);
  if (joined != 0) {
    return fail(std::string("failed to join the start-up thread: ") + std::strerror(joined));
  }
  return ok();
}

Result<shell::AppContext> build_context_on_thread(shell::AssetSource assets) {
  std::optional<shell::AppContext> context;
  // Both catch clauses leave `context` empty, so a build that threw shows up below as the
  // missing-context failure.
  const Status ran = run_on_own_stack(CONTEXT_STACK_SIZE, [&] {
    try {
      context = build_app_context(std::move(assets));
    } catch (const std::exception& error) {
      std::fprintf(stderr, "thread 'lumoq-context' failed: %s\n", error.what());
    } catch (...) {
      std::fprintf(stderr, "thread 'lumoq-context' failed\n");
    }
  });
  if (!ran) return ran.failure();
  if (!context) return fail("the generated application context failed during creation");
  return std::move(*context);
}

}  // namespace lumoq
