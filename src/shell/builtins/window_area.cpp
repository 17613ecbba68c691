// The window area: read-only queries of the shell's windows from GTK and GDK, and the
// maximise toggle. Positions and sizes are physical pixels (logical ones times the scale
// factor). Each command takes an optional "label" of the window to ask about; the caller's
// window without it.
//
// On GTK: maximizable is the same as resizable (GTK has no switch of its own for it), every
// window is minimizable, and the activity and scene identifiers (Android's and iOS's) are null.

#include <map>

#include "shell/builtins/builtin_env.hpp"
#include "shell/builtins/builtins.hpp"
#include "shell/window/main_window.hpp"

namespace lumoq::shell {

namespace {

// An absent "label" means the caller's own window; a label that no window has fails with that
// label in the message.
Result<ShellWindow*> window_arg(BuiltinEnv& env, const BuiltinArgs& args) {
  Result<std::optional<std::string>> label = args.optional_text("label");
  if (!label) return label.failure();
  if (!*label) return &env.window;
  ShellWindow* window = env.builtins.window_labelled(**label);
  if (!window) return fail("there is no window \"" + **label + "\"");
  return window;
}

int scale_of(GtkWindow* window) { return gtk_widget_get_scale_factor(GTK_WIDGET(window)); }

// Logical units times the scale: (100, 50) at scale 2 gives (200, 100).
nlohmann::json point(int x, int y, int scale) { return {{"x", x * scale}, {"y", y * scale}}; }
nlohmann::json extent(int w, int h, int scale) {
  return {{"width", w * scale}, {"height", h * scale}};
}

// A null monitor becomes JSON null and a monitor without a model gets a null name; both rectangles
// are scaled by the monitor's own factor, not a window's.
nlohmann::json monitor_json(GdkMonitor* monitor) {
  if (!monitor) return nullptr;
  GdkRectangle area, work;
  gdk_monitor_get_geometry(monitor, &area);
  gdk_monitor_get_workarea(monitor, &work);
  const int scale = gdk_monitor_get_scale_factor(monitor);
  const char* model = gdk_monitor_get_model(monitor);
  return {{"name", model ? nlohmann::json(model) : nlohmann::json()},
          {"position", point(area.x, area.y, scale)},
          {"size", extent(area.width, area.height, scale)},
          {"scale_factor", double(scale)},
          {"work_area",
           {{"position", point(work.x, work.y, scale)},
            {"size", extent(work.width, work.height, scale)}}}};
}

// A window not yet realised has no GDK window, so its state is empty and every state query answers
// false.
GdkWindowState state_of(GtkWindow* window) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  return gdk ? gdk_window_get_state(gdk) : GdkWindowState(0);
}

// A query of one window's GTK window.
using Query = nlohmann::json (*)(GtkWindow*);

// Declared ahead because ask uses the table, which is built from the query functions defined
// below.
const std::map<std::string, Query, std::less<>>& queries();

// Runs the query of the command's name on the window named by "label".
Result<Reply> ask(BuiltinEnv& env, const BuiltinArgs& args) {
  Result<ShellWindow*> window = window_arg(env, args);
  if (!window) return window.failure();
  // ask is registered only under names taken from this table, so find always hits and its result
  // needs no check.
  return json_result(queries().find(args.command())->second((*window)->window));
}

// The client area's origin in root coordinates; zero when the window is not realised.
nlohmann::json inner_position(GtkWindow* window) {
  int x = 0, y = 0;
  if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window)))
    gdk_window_get_origin(gdk, &x, &y);
  return point(x, y, scale_of(window));
}

// The frame extents include the window manager's decorations; a window not realised gives an
// all-zero rectangle.
GdkRectangle frame_of(GtkWindow* window) {
  GdkRectangle frame{0, 0, 0, 0};
  if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window))) {
    gdk_window_get_frame_extents(gdk, &frame);
  }
  return frame;
}

nlohmann::json inner_size(GtkWindow* window) {
  int width = 0, height = 0;
  gtk_window_get_size(window, &width, &height);
  return extent(width, height, scale_of(window));
}

// Dark when the application prefers a dark theme or the theme's name ends in "-dark", as
// "Adwaita-dark" does; the name from g_object_get is a copy and is freed.
nlohmann::json theme(GtkWindow* window) {
  GtkSettings* settings = gtk_widget_get_settings(GTK_WIDGET(window));
  gboolean prefer_dark = FALSE;
  gchar* name = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &name,
               nullptr);
  const bool dark = prefer_dark || (name && g_str_has_suffix(name, "-dark"));
  g_free(name);
  return dark ? "dark" : "light";
}

// The default seat's pointer in screen coordinates, scaled by this window's factor even when the
// pointer is over another monitor; zero without a pointer.
nlohmann::json cursor_position(GtkWindow* window) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  int x = 0, y = 0;
  if (pointer) gdk_device_get_position(pointer, nullptr, &x, &y);
  return point(x, y, scale_of(window));
}

GdkDisplay* display_of(GtkWindow* window) { return gtk_widget_get_display(GTK_WIDGET(window)); }

// Always uses the caller's window, with no "label": the physical point is divided by its scale, so
// (3000, 500) at scale 2 is (1500, 250), and the first monitor whose geometry holds it, left and
// top edges included and right and bottom excluded, is returned; null when none does.
Result<Reply> monitor_from_point(BuiltinEnv& env, const BuiltinArgs& args) {
  Result<double> x = args.number("x");
  if (!x) return x.failure();
  Result<double> y = args.number("y");
  if (!y) return y.failure();
  // The scale of the caller's window serves for every monitor, even when monitors differ in scale.
  const int scale = scale_of(env.window.window);
  GdkDisplay* display = display_of(env.window.window);
  const int lx = int(*x / scale), ly = int(*y / scale);
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    if (lx >= area.x && ly >= area.y && lx < area.x + area.width && ly < area.y + area.height) {
      return json_result(monitor_json(monitor));
    }
  }
  return json_result(nullptr);
}

// A window that is not resizable is left as it is and the command still succeeds, matching
// is_maximizable.
Result<Reply> toggle_maximize(BuiltinEnv& env, const BuiltinArgs& args) {
  Result<ShellWindow*> window = window_arg(env, args);
  if (!window) return window.failure();
  GtkWindow* gtk = (*window)->window;
  if (gtk_window_get_resizable(gtk)) {
    // Toggles on the current state: a maximised window is restored, any other is maximised.
    gtk_window_is_maximized(gtk) ? gtk_window_unmaximize(gtk) : gtk_window_maximize(gtk);
  }
  return json_result(nullptr);
}

// Built once on first use; the transparent comparator lets find look up keys of other string types
// without building a std::string.
const std::map<std::string, Query, std::less<>>& queries() {
  static const std::map<std::string, Query, std::less<>> table = {
      {"window.inner_position", inner_position},
      {"window.outer_position",
       [](GtkWindow* w) {
         // The frame's top-left, decorations included, unlike inner_position's client origin.
         const GdkRectangle frame = frame_of(w);
         return point(frame.x, frame.y, scale_of(w));
       }},
      {"window.inner_size", inner_size},
      {"window.outer_size",
       [](GtkWindow* w) {
         const GdkRectangle frame = frame_of(w);
         return extent(frame.width, frame.height, scale_of(w));
       }},
      {"window.scale_factor", [](GtkWindow* w) -> nlohmann::json { return double(scale_of(w)); }},
      {"window.current_monitor",
       [](GtkWindow* w) {
         GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w));
         // Null when the window is not realised, since GDK needs its GDK window to find the
         // monitor.
         return monitor_json(gdk ? gdk_display_get_monitor_at_window(display_of(w), gdk) : nullptr);
       }},
      {"window.primary_monitor",
       [](GtkWindow* w) { return monitor_json(gdk_display_get_primary_monitor(display_of(w))); }},
      {"window.available_monitors",
       [](GtkWindow* w) {
         nlohmann::json monitors = nlohmann::json::array();
         GdkDisplay* display = display_of(w);
         for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
           monitors.push_back(monitor_json(gdk_display_get_monitor(display, i)));
         }
         return monitors;
       }},
      {"window.cursor_position", cursor_position},
      {"window.title",
       [](GtkWindow* w) -> nlohmann::json {
         const char* title = gtk_window_get_title(w);
         // An untitled window gives an empty string, not null.
         return title ? title : "";
       }},
      {"window.theme", theme},
      {"window.activity_name", [](GtkWindow*) -> nlohmann::json { return nullptr; }},
      {"window.scene_identifier", [](GtkWindow*) -> nlohmann::json { return nullptr; }},
      {"window.is_fullscreen",
       [](GtkWindow* w) -> nlohmann::json {
         return (state_of(w) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
       }},
      {"window.is_minimized",
       [](GtkWindow* w) -> nlohmann::json {
         return (state_of(w) & GDK_WINDOW_STATE_ICONIFIED) != 0;
       }},
      {"window.is_maximized",
       [](GtkWindow* w) -> nlohmann::json {
         return (state_of(w) & GDK_WINDOW_STATE_MAXIMIZED) != 0;
       }},
      {"window.is_always_on_top",
       [](GtkWindow* w) -> nlohmann::json { return (state_of(w) & GDK_WINDOW_STATE_ABOVE) != 0; }},
      {"window.is_focused",
       [](GtkWindow* w) -> nlohmann::json { return bool(gtk_window_is_active(w)); }},
      {"window.is_decorated",
       [](GtkWindow* w) -> nlohmann::json { return bool(gtk_window_get_decorated(w)); }},
      {"window.is_resizable",
       [](GtkWindow* w) -> nlohmann::json { return bool(gtk_window_get_resizable(w)); }},
      {"window.is_maximizable",
       [](GtkWindow* w) -> nlohmann::json { return bool(gtk_window_get_resizable(w)); }},
      {"window.is_minimizable", [](GtkWindow*) -> nlohmann::json { return true; }},
      {"window.is_closable",
       [](GtkWindow* w) -> nlohmann::json { return bool(gtk_window_get_deletable(w)); }},
      {"window.is_visible",
       [](GtkWindow* w) -> nlohmann::json { return bool(gtk_widget_get_visible(GTK_WIDGET(w))); }},
      {"window.is_enabled",
       [](GtkWindow* w) -> nlohmann::json {
         return bool(gtk_widget_get_sensitive(GTK_WIDGET(w)));
       }},
  };
  return table;
}

}  // namespace

void add_window_area(Implementations& table) {
  // Labels come in the order windows() gives them.
  table["window.list"] = [](BuiltinEnv& env, const BuiltinArgs&) {
    nlohmann::json labels = nlohmann::json::array();
    for (const ShellWindow* window : env.builtins.windows()) labels.push_back(window->label);
    return json_result(labels);
  };
  // Every query's name leads to ask, which finds the query again by the command's name.
  for (const auto& [name, query] : queries()) table[name] = ask;
  table["window.monitor_from_point"] = monitor_from_point;
  table["window.internal_toggle_maximize"] = toggle_maximize;
}

}  // namespace lumoq::shell
