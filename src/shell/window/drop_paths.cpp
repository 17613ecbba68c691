#include "shell/window/drop_paths.hpp"

#include <glib.h>

namespace lumoq::shell {

std::vector<std::string> local_paths(const std::vector<std::string>& uris) {
  std::vector<std::string> paths;
  for (const std::string& uri : uris) {
    gchar* hostname = nullptr;
    gchar* path = g_filename_from_uri(uri.c_str(), &hostname, nullptr);
    // A file:// URI naming another host is not a file of this computer.
    const bool local = path && (!hostname || g_strcmp0(hostname, "localhost") == 0 ||
                                g_strcmp0(hostname, g_get_host_name()) == 0);
    if (local) paths.emplace_back(path);
    g_free(path);
    g_free(hostname);
  }
  return paths;
}

}  // namespace lumoq::shell
