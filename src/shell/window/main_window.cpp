#include "shell/window/main_window.hpp"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "shell/origins.hpp"
#include "shell/window/menu_bar.hpp"

namespace lumoq::shell {

namespace {

bool on_own_origin(std::string_view uri) {
  const std::string origin = std::string(PAGE_ORIGIN);
  return uri == origin || uri.starts_with(origin + "/") || uri == "about:blank";
}

// Navigation stays on the embedded page's origin; nothing opens a new window.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (!uri || !on_own_origin(uri)) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE &&
      !webkit_response_policy_decision_is_mime_type_supported(
          WEBKIT_RESPONSE_POLICY_DECISION(decision))) {
    webkit_policy_decision_ignore(decision);  // never a download
    return TRUE;
  }
  return FALSE;  // the web view's default
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// The page's process ended under it (a crash, or the system took its memory): the window would
// stay blank for good, so the page starts again, as it was at launch.
void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                               gpointer) {
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  std::fprintf(stderr, "lumoq-fingerprint: the page's process ended (%s); the page starts again\n",
               reason == WEBKIT_WEB_PROCESS_CRASHED ? "it crashed" : "it ran out of memory");
  webkit_web_view_reload(view);
}

// What shows under the page before it paints: the web view's own background and, until the
// view first draws, the box that holds it (the menu bar keeps the theme's look).
void paint_background(GtkWidget* ground, WebKitWebView* view, const Rgba& colour) {
  const GdkRGBA rgba = {colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0,
                        colour.alpha / 255.0};
  webkit_web_view_set_background_color(view, &rgba);
  char css[96];
  std::snprintf(css, sizeof css, "box { background-color: rgba(%u,%u,%u,%.3f); }", colour.red,
                colour.green, colour.blue, colour.alpha / 255.0);
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, css, -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(ground), GTK_STYLE_PROVIDER(provider),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
}

// The icon at the usual sizes, then whole. On X11 GDK silently drops every icon from the first
// one of more than 511 x 511 pixels on (the property must fit one request), so the smaller
// ones come first.
void set_icon(GtkWindow* window, GdkPixbuf* icon) {
  GList* icons = nullptr;
  for (const int size : {16, 32, 48, 64, 128, 256}) {
    icons = g_list_append(icons, gdk_pixbuf_scale_simple(icon, size, size, GDK_INTERP_HYPER));
  }
  icons = g_list_append(icons, g_object_ref(icon));
  gtk_window_set_icon_list(window, icons);
  g_list_free_full(icons, g_object_unref);
}

WebKitWebView* make_view(const ViewSetup& setup) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  const std::string allowed = std::string(PAGE_ORIGIN) + "/*";
  const char* const allow_list[] = {allowed.c_str(), nullptr};
  WebKitUserScript* script =
      webkit_user_script_new(setup.interface_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);

  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", setup.web_context,
                                            "user-content-manager", content, nullptr));
  g_object_unref(content);
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  // The page is a still document (no animation, no video, no 3D): drawn in software straight
  // into the window, it needs no GL compositor, whose frames cost the decoder's cores more than
  // the page's own painting on a machine that renders GL on its processors.
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), nullptr);
  return view;
}

}  // namespace

std::unique_ptr<ShellWindow> open_window(const WindowConfig& config, const AppContext& context,
                                         const ViewSetup& setup) {
  auto shell_window = std::make_unique<ShellWindow>();
  shell_window->label = config.label;
  GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  shell_window->window = window;
  gtk_window_set_title(window, config.title.c_str());
  gtk_window_set_role(window, config.label.c_str());
  gtk_window_set_resizable(window, config.resizable);
  gtk_window_set_default_size(window, static_cast<gint>(std::lround(config.width)),
                              static_cast<gint>(std::lround(config.height)));
  if (config.min_width || config.min_height) {
    GdkGeometry geometry = {};
    geometry.min_width = static_cast<gint>(std::lround(config.min_width.value_or(0)));
    geometry.min_height = static_cast<gint>(std::lround(config.min_height.value_or(0)));
    gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
  }
  if (setup.icon) set_icon(window, setup.icon);

  WebKitWebView* view = make_view(setup);
  shell_window->view = view;
  GtkWidget* ground = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(ground), GTK_WIDGET(view), TRUE, TRUE, 0);
  if (config.background) paint_background(ground, view, *config.background);

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  const AboutInfo about{context.config.product_name, context.config.version,
                        context.package.description, setup.icon};
  gtk_box_pack_start(GTK_BOX(box), make_menu_bar(window, view, about), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), ground, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), box);
  if (config.drag_drop) shell_window->drops = std::make_unique<DragAndDrop>(view);

  const std::string url = std::string(PAGE_ORIGIN) + "/" + config.url;
  webkit_web_view_load_uri(view, url.c_str());
  gtk_widget_show_all(GTK_WIDGET(window));
  gtk_widget_grab_focus(GTK_WIDGET(view));
  return shell_window;
}

}  // namespace lumoq::shell
