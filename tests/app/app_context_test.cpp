/*
 * Tests how the application context is built from the embedded assets. The first test checks the
 * compiled-in configuration, window settings, package data and icon size. The second builds the
 * context on its own thread and compares the result. The last two check run_on_own_stack: the
 * stack size its thread gets, that it runs off the calling thread, and the failure text when no
 * thread can be made.
 */
#include "app/app_context.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include "app/context_thread.hpp"

namespace lumoq {
namespace {

TEST(AppContext, TheCompiledInConfiguration) {
  const shell::AppContext context = build_app_context(shell::embedded_asset_source());
  EXPECT_EQ(context.config.product_name, "LUMOQ Fingerprint");
  EXPECT_EQ(context.config.version, "0.1.0");
  // This is compared with the build macro rather than a literal, so it follows whatever policy the
  // build sets.
  EXPECT_EQ(context.config.content_security_policy, CONTENT_SECURITY_POLICY);
  EXPECT_TRUE(context.config.global_script_interface);
  // ASSERT stops the test before windows[0] would be read from an empty list.
  ASSERT_EQ(context.config.windows.size(), 1u);
  const shell::WindowConfig& window = context.config.windows[0];
  EXPECT_EQ(window.label, "main");
  EXPECT_EQ(window.url, "index.html");
  EXPECT_EQ(window.title, "LUMOQ Fingerprint");
  EXPECT_EQ(window.width, 520.0);
  EXPECT_EQ(window.height, 760.0);
  EXPECT_EQ(window.min_width, 420.0);
  EXPECT_EQ(window.min_height, 560.0);
  // ASSERT keeps the dereferences below from touching an empty optional.
  ASSERT_TRUE(window.background);
  EXPECT_EQ(window.background->red, 8);
  EXPECT_EQ(window.background->green, 8);
  EXPECT_EQ(window.background->blue, 10);
  EXPECT_EQ(window.background->alpha, 255);
  EXPECT_TRUE(window.resizable);
  EXPECT_TRUE(window.drag_drop);

  EXPECT_EQ(context.package.version.major, 0u);
  EXPECT_EQ(context.package.version.minor, 1u);
  EXPECT_EQ(context.package.version.patch, 0u);
  EXPECT_TRUE(context.package.version.pre.empty());
  EXPECT_EQ(context.package.package_name, "lumoq-fingerprint");
  EXPECT_EQ(context.package.description,
            "LUMOQ Fingerprint: who owns a recording, and registering your own, signed through "
            "LUMOQ License Manager.");
  EXPECT_EQ(context.icon.width, 1024);
  EXPECT_EQ(context.icon.height, 1024);
}

TEST(AppContext, BuiltOnItsOwnThreadItIsTheSame) {
  const Result<shell::AppContext> context = build_context_on_thread(shell::embedded_asset_source());
  // Result converts to bool; on failure, its error text is printed with the test failure.
  ASSERT_TRUE(context) << context.error();
  EXPECT_EQ(context->config.windows.at(0).label, "main");
  // The asset count must equal the source's count, so no asset is lost in building on another
  // thread.
  EXPECT_EQ(context->assets.assets.size(), shell::embedded_asset_source().assets.size());
}

TEST(AppContext, TheStartUpThreadHasAnEightMebibyteStackAndEndsFirst) {
  std::size_t stack = 0;
  bool elsewhere = false;
  const pthread_t caller = pthread_self();
  const Status ran = run_on_own_stack(CONTEXT_STACK_SIZE, [&] {
    pthread_attr_t attributes;
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstacksize(&attributes, &stack);
    pthread_attr_destroy(&attributes);
    // This is true only if the lambda ran on a thread other than the test's.
    elsewhere = !pthread_equal(caller, pthread_self());
  });
  ASSERT_TRUE(ran) << ran.error();
  EXPECT_EQ(CONTEXT_STACK_SIZE, 8u * 1024 * 1024);
  EXPECT_EQ(stack, CONTEXT_STACK_SIZE);  // read after the join: the thread has ended
  EXPECT_TRUE(elsewhere);
}

TEST(AppContext, AThreadThatCannotBeMadeIsTheQuotedFailure) {
  // A stack below the system's minimum cannot be had.
  const Status ran = run_on_own_stack(8u << 20, [] {});
  ASSERT_TRUE(ran);
  const Status refused = run_on_own_stack(1, [] {});
  ASSERT_FALSE(refused);
  // rfind at position 0 returns 0 only when the error starts with the quoted text; the one-byte
  // request appears there as 0MiB.
  EXPECT_EQ(refused.error().rfind("unable to create thread with 0MiB stack: ", 0), 0u)
      << refused.error();
}

}  // namespace
}  // namespace lumoq
