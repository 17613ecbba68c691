/*
 * Implements Shell on GTK and WebKitGTK. GtkShell owns one web context, whose app and ipc schemes
 * serve the assets and the command bridge, along with the windows opened from the configuration
 * and the Builtins and Bridge that act on them. ShellBuilder::make draws the key and builds the
 * interface script before GTK is touched. build then sets the program names and the web process
 * environment, initialises GTK, constructs the shell and opens its windows. A destroyed window's
 * entry in windows_ is nulled, not erased, so lookups skip null entries and the main loop quits
 * when no entry is left.
 */
#include "shell/shell.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <vector>

#include "shell/assets/asset_scheme.hpp"
#include "shell/bridge/bridge.hpp"
#include "shell/bridge/bridge_route.hpp"
#include "shell/bridge/page_interface.hpp"
#include "shell/bridge/random_token.hpp"
#include "shell/builtins/builtins.hpp"
#include "shell/gobject_ref.hpp"
#include "shell/web_process_environment.hpp"
#include "shell/window/main_window.hpp"

namespace lumoq::shell {

namespace {

// Bytes of randomness that random_token draws for the bridge key.
constexpr std::size_t BRIDGE_KEY_BYTES = 32;

class GtkShell final : public Shell {
 public:
  // Members initialise in declaration order: context_ and interface_script_ come before builtins_,
  // which is handed context_, and builtins_ comes before bridge_, which is handed builtins_. The
  // lambdas capture this, and build keeps the shell on the heap, where it stays put.
  GtkShell(AppContext context, std::string key, std::string interface_script,
           CommandHandler handler)
      : context_(std::move(context)),
        interface_script_(std::move(interface_script)),
        builtins_(context_, [this] { return live_windows(); }),
        bridge_(
            std::move(key), std::move(handler),
            [this](WebKitWebView* view) { return window_of(view); }, builtins_) {}

  Status open() {
    web_context_.reset(webkit_web_context_new());
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context_.get());
    for (const std::string_view scheme : {PAGE_SCHEME, IPC_SCHEME}) {
      const std::string name(scheme);
      webkit_security_manager_register_uri_scheme_as_secure(security, name.c_str());
      webkit_security_manager_register_uri_scheme_as_cors_enabled(security, name.c_str());
    }
    // this goes in as user data with no destroy notify, so the shell has to outlive every request
    // the context dispatches.
    webkit_web_context_register_uri_scheme(
        web_context_.get(), std::string(PAGE_SCHEME).c_str(),
        [](WebKitURISchemeRequest* request, gpointer self) {
          serve_asset(request, static_cast<GtkShell*>(self)->context_);
        },
        this, nullptr);
    webkit_web_context_register_uri_scheme(
        web_context_.get(), std::string(IPC_SCHEME).c_str(),
        [](WebKitURISchemeRequest* request, gpointer self) {
          static_cast<GtkShell*>(self)->bridge_.handle(request);
        },
        this, nullptr);

    const WindowIcon& icon = context_.icon;
    // The pixbuf borrows icon.rgba without copying and has no destroy function, so context_.icon
    // must stay as it is while icon_ lives. A buffer whose length does not match width * height *
    // 4 leaves the windows without this icon.
    if (!icon.rgba.empty() && icon.rgba.size() == std::size_t(icon.width) * icon.height * 4) {
      icon_.reset(gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8,
                                           icon.width, icon.height, icon.width * 4, nullptr,
                                           nullptr));
    }
    const ViewSetup setup{web_context_.get(), interface_script_, icon_.get()};
    for (const WindowConfig& config : context_.config.windows) {
      windows_.push_back(open_window(config, context_, setup));
      // Both handlers get this as data and look the window up again by its widget or its view.
      g_signal_connect(windows_.back()->window, "destroy", G_CALLBACK(on_window_gone), this);
      g_signal_connect(windows_.back()->view, "load-changed", G_CALLBACK(on_load_changed), this);
    }
    // Fails when the configuration lists no window at all.
    if (windows_.empty()) return fail("the application has no window to open");
    return ok();
  }

  int run() override {
    // Returns once gtk_main_quit has run, which on_window_gone calls when the last window is gone;
    // the status is always 0.
    gtk_main();
    return 0;
  }

  void emit(std::string_view event, const nlohmann::json& payload) override {
    builtins_.emit(event, payload, nullptr, true);
  }

 private:
  // A linear search. Null entries are windows already destroyed, and a view belonging to no window
  // gives nullptr.
  ShellWindow* window_of(WebKitWebView* view) const {
    for (const auto& window : windows_) {
      if (window && window->view == view) return window.get();
    }
    return nullptr;
  }

  std::vector<ShellWindow*> live_windows() const {
    std::vector<ShellWindow*> live;
    for (const auto& window : windows_) {
      if (window) live.push_back(window.get());
    }
    return live;
  }

  // A new page has no listeners yet.
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
    auto& shell = *static_cast<GtkShell*>(self);
    ShellWindow* window = shell.window_of(view);
    // Only the commit of a load counts, once per navigation; other load events and views of no
    // window are ignored.
    if (event == WEBKIT_LOAD_COMMITTED && window) shell.builtins_.page_loaded(*window);
  }

  // The process ends when its last window has gone.
  static void on_window_gone(GtkWidget* widget, gpointer self) {
    auto& shell = *static_cast<GtkShell*>(self);
    for (auto& window : shell.windows_) {
      if (window && GTK_WIDGET(window->window) == widget) {
        // Builtins hears of the window while the window is still whole. The entry is then reset
        // rather than erased, which would invalidate the loop's iterators.
        shell.builtins_.window_gone(*window);  // its resources go with it
        window.reset();
      }
    }
    if (std::none_of(shell.windows_.begin(), shell.windows_.end(),
                     [](const auto& window) { return window != nullptr; })) {
      gtk_main_quit();
    }
  }

  AppContext context_;
  std::string interface_script_;
  Builtins builtins_;
  Bridge bridge_;
  GRef<WebKitWebContext> web_context_;
  GRef<GdkPixbuf> icon_;
  std::vector<std::unique_ptr<ShellWindow>> windows_;
};

}  // namespace

Result<ShellBuilder> ShellBuilder::make() {
  // The key comes first, because the interface script is made from IPC_ORIGIN and the key.
  Result<std::string> key = random_token(BRIDGE_KEY_BYTES);
  if (!key) return fail("cannot prepare the page bridge: " + key.error());
  Result<std::string> script = page_interface_script(IPC_ORIGIN, *key);
  if (!script) return script.failure();
  return ShellBuilder(std::move(*key), std::move(*script));
}

// The && means build consumes the builder, moving its key, script and handler into the shell.
Result<std::unique_ptr<Shell>> ShellBuilder::build(AppContext context) && {
  g_set_prgname(context.package.package_name.c_str());  // the windows' class, before GTK starts
  g_set_application_name(context.config.product_name.c_str());
  prepare_web_process_environment();  // before GTK starts threads that read the environment
  // gtk_init_check returns false instead of exiting when no display can be opened.
  if (!gtk_init_check(nullptr, nullptr)) {
    return fail("cannot open a display: no X11 or Wayland display is available");
  }
  auto shell = std::make_unique<GtkShell>(std::move(context), std::move(key_),
                                          std::move(interface_script_), std::move(handler_));
  // On failure, the shell and any windows it had already made are destroyed on return.
  if (Status opened = shell->open(); !opened) return opened.failure();
  return std::unique_ptr<Shell>(std::move(shell));
}

}  // namespace lumoq::shell
