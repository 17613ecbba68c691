#pragma once
// A tray icon: a StatusNotifierItem on the session bus through libayatana-appindicator, with
// the page's menu and an icon from one of the window's images. The indicator reads its icon
// from a file, so a set image is written as a PNG into the icon's temporary folder (a folder
// of its own unless the page names one) and removed again when replaced or when the icon goes.

#include <libayatana-appindicator/app-indicator.h>

#include <memory>
#include <optional>
#include <string>

#include "lumoq/result.hpp"
#include "shell/builtins/builtin_env.hpp"
#include "shell/builtins/image_resource.hpp"
#include "shell/builtins/menu_model.hpp"
#include "shell/builtins/resource_table.hpp"

namespace lumoq::shell {

class TrayIcon final : public Resource {
 public:
  static constexpr const char* KIND = "tray icon";
  std::string_view kind() const override { return KIND; }

  // Shown at once, without an icon until one is set.
  explicit TrayIcon(std::string id);
  ~TrayIcon() override;
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  const std::string& id() const { return id_; }
  Status set_icon(const std::shared_ptr<ImageResource>& image);              // null: no icon
  void set_menu(std::shared_ptr<MenuEntry> menu, const MenuTarget& target);  // null: none
  void rebuild_menu(const MenuTarget& target);
  void set_title(const std::optional<std::string>& title);
  void set_tooltip(const std::optional<std::string>& tooltip) { tooltip_ = tooltip; }
  void set_visible(bool visible);
  // Fails when the folder does not exist; null goes back to a folder of the icon's own.
  Status set_temp_dir(const std::optional<std::string>& path);

 private:
  void remove_icon_file();

  std::string id_;
  GDBusConnection* bus_;  // one reference, or null without a session bus
  AppIndicator* indicator_;
  std::shared_ptr<MenuEntry> menu_;
  GtkWidget* menu_widget_ = nullptr;  // one reference
  std::optional<std::string> tooltip_;
  std::string own_dir_;   // made on first use, removed with the icon
  std::string page_dir_;  // set by the page; empty when none
  std::string icon_file_;
  unsigned icon_count_ = 0;
};

// Makes the menus of the window's tray icons again (after their menu changed).
void refresh_tray_menus(Builtins& builtins, ShellWindow& window, WindowState& state);

}  // namespace lumoq::shell
