#include "shell/builtins/tray_icon.hpp"

#include <glib/gstdio.h>

#include "shell/builtins/builtins.hpp"

namespace lumoq::shell {

namespace {

// The indicator asks for the session bus and, apart from that, watches the tray host's name on
// it. When the host's name is seen before the indicator's own connection has come (on a busy
// machine), the indicator makes its proxy of the host with no connection and the icon never
// registers. With the connection made first, both answers come at once, in the order asked.
GDBusConnection* connect_session_bus() {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (error) g_error_free(error);  // no session bus: the indicator finds none either
  return bus;
}

}  // namespace

TrayIcon::TrayIcon(std::string id)
    : id_(std::move(id)),
      bus_(connect_session_bus()),
      indicator_(app_indicator_new(id_.c_str(), "", APP_INDICATOR_CATEGORY_APPLICATION_STATUS)) {
  app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_ACTIVE);
}

TrayIcon::~TrayIcon() {
  app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_PASSIVE);
  g_object_unref(indicator_);
  if (bus_) g_object_unref(bus_);
  if (menu_widget_) {
    gtk_widget_destroy(menu_widget_);
    g_object_unref(menu_widget_);
  }
  remove_icon_file();
  if (!own_dir_.empty()) g_rmdir(own_dir_.c_str());
}

void TrayIcon::remove_icon_file() {
  if (!icon_file_.empty()) g_unlink(icon_file_.c_str());
  icon_file_.clear();
}

Status TrayIcon::set_icon(const std::shared_ptr<ImageResource>& image) {
  if (!image) {
    remove_icon_file();
    app_indicator_set_icon_full(indicator_, "", nullptr);
    return ok();
  }
  std::string dir = page_dir_;
  if (dir.empty()) {
    if (own_dir_.empty()) {
      GError* error = nullptr;
      char* made = g_dir_make_tmp("lumoq-tray-XXXXXX", &error);
      if (!made) {
        const std::string why = error ? error->message : "unknown error";
        if (error) g_error_free(error);
        return fail("cannot make a folder for the tray icon's picture: " + why);
      }
      own_dir_ = made;
      g_free(made);
    }
    dir = own_dir_;
  }
  // A new name each time: the tray host keeps pictures by name.
  const std::string name = "tray-" + std::to_string(++icon_count_);
  const std::string file = dir + "/" + name + ".png";
  GError* error = nullptr;
  if (!gdk_pixbuf_save(image->pixbuf().get(), file.c_str(), "png", &error, nullptr)) {
    const std::string why = error ? error->message : "unknown error";
    if (error) g_error_free(error);
    return fail("cannot write the tray icon's picture " + file + ": " + why);
  }
  remove_icon_file();
  icon_file_ = file;
  app_indicator_set_icon_theme_path(indicator_, dir.c_str());
  app_indicator_set_icon_full(indicator_, name.c_str(), id_.c_str());
  return ok();
}

void TrayIcon::set_menu(std::shared_ptr<MenuEntry> menu, const MenuTarget& target) {
  menu_ = std::move(menu);
  rebuild_menu(target);
}

void TrayIcon::rebuild_menu(const MenuTarget& target) {
  GtkWidget* old = menu_widget_;
  menu_widget_ = nullptr;
  if (menu_) {
    menu_widget_ = GTK_WIDGET(g_object_ref_sink(build_menu(*menu_, target)));
    gtk_widget_show_all(menu_widget_);
    app_indicator_set_menu(indicator_, GTK_MENU(menu_widget_));
  }
  if (old) {
    gtk_widget_destroy(old);
    g_object_unref(old);
  }
}

void TrayIcon::set_title(const std::optional<std::string>& title) {
  app_indicator_set_title(indicator_, title ? title->c_str() : nullptr);
}

void TrayIcon::set_visible(bool visible) {
  app_indicator_set_status(indicator_,
                           visible ? APP_INDICATOR_STATUS_ACTIVE : APP_INDICATOR_STATUS_PASSIVE);
}

Status TrayIcon::set_temp_dir(const std::optional<std::string>& path) {
  if (path && !g_file_test(path->c_str(), G_FILE_TEST_IS_DIR)) {
    return fail("there is no folder " + *path);
  }
  page_dir_ = path.value_or("");
  return ok();
}

void refresh_tray_menus(Builtins& builtins, ShellWindow& window, WindowState& state) {
  state.resources.each([&](ResourceId, Resource& resource) {
    if (auto* tray = dynamic_cast<TrayIcon*>(&resource)) {
      tray->rebuild_menu(MenuTarget{&builtins, &window, nullptr});
    }
  });
}

}  // namespace lumoq::shell
