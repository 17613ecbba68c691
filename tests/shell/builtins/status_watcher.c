/* lumoq-status-watcher: a stand-in for the desktop's tray host on a test's own session bus. It
 * owns org.kde.StatusNotifierWatcher, as a panel does, and for every tray icon that registers
 * prints one line of what the icon shows:
 *   registered <service> <object path>
 *   item <GVariant text of the icon's properties (org.kde.StatusNotifierItem)>
 *   menu <GVariant text of its menu's layout (com.canonical.dbusmenu)>
 * "ready" is printed once the name is owned. */

#include <gio/gio.h>
#include <stdio.h>
#include <string.h>

static const char WATCHER_XML[] =
    "<node><interface name='org.kde.StatusNotifierWatcher'>"
    "<method name='RegisterStatusNotifierItem'><arg type='s' direction='in'/></method>"
    "<method name='RegisterStatusNotifierHost'><arg type='s' direction='in'/></method>"
    "<property name='RegisteredStatusNotifierItems' type='as' access='read'/>"
    "<property name='IsStatusNotifierHostRegistered' type='b' access='read'/>"
    "<property name='ProtocolVersion' type='i' access='read'/>"
    "<signal name='StatusNotifierItemRegistered'><arg type='s'/></signal>"
    "</interface></node>";

static void print_call(GDBusConnection* bus, const char* label, const char* service,
                       const char* path, const char* interface, const char* method,
                       GVariant* args) {
  GError* error = NULL;
  GVariant* reply = g_dbus_connection_call_sync(bus, service, path, interface, method, args, NULL,
                                                G_DBUS_CALL_FLAGS_NONE, 5000, NULL, &error);
  if (!reply) {
    printf("%s error %s\n", label, error->message);
    g_error_free(error);
    return;
  }
  gchar* text = g_variant_print(reply, FALSE);
  printf("%s %s\n", label, text);
  g_free(text);
  g_variant_unref(reply);
}

/* Reads what the icon shows, a little after it registered (it sets its properties then). */
static gboolean describe(gpointer data) {
  gchar** where = data; /* service, path */
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, NULL, NULL);
  print_call(bus, "item", where[0], where[1], "org.freedesktop.DBus.Properties", "GetAll",
             g_variant_new("(s)", "org.kde.StatusNotifierItem"));
  GVariant* menu =
      g_dbus_connection_call_sync(bus, where[0], where[1], "org.freedesktop.DBus.Properties", "Get",
                                  g_variant_new("(ss)", "org.kde.StatusNotifierItem", "Menu"), NULL,
                                  G_DBUS_CALL_FLAGS_NONE, 5000, NULL, NULL);
  if (menu) {
    GVariant* inner = NULL;
    g_variant_get(menu, "(v)", &inner);
    print_call(bus, "menu", where[0], g_variant_get_string(inner, NULL), "com.canonical.dbusmenu",
               "GetLayout", g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(NULL, 0)));
    g_variant_unref(inner);
    g_variant_unref(menu);
  }
  fflush(stdout);
  g_object_unref(bus);
  g_strfreev(where);
  return G_SOURCE_REMOVE;
}

static void on_call(GDBusConnection* bus, const char* sender, const char* path,
                    const char* interface, const char* method, GVariant* args,
                    GDBusMethodInvocation* invocation, gpointer unused) {
  (void)bus, (void)path, (void)interface, (void)unused;
  const char* given = NULL;
  g_variant_get(args, "(&s)", &given);
  if (strcmp(method, "RegisterStatusNotifierItem") == 0) {
    /* The item names either its bus name or its object path (then the bus name is the sender). */
    const int is_path = given[0] == '/';
    gchar** where = g_new0(gchar*, 3);
    where[0] = g_strdup(is_path ? sender : given);
    where[1] = g_strdup(is_path ? given : "/StatusNotifierItem");
    printf("registered %s %s\n", where[0], where[1]);
    fflush(stdout);
    g_timeout_add(700, describe, where);
  }
  g_dbus_method_invocation_return_value(invocation, NULL);
}

static GVariant* on_property(GDBusConnection* bus, const char* sender, const char* path,
                             const char* interface, const char* name, GError** error,
                             gpointer unused) {
  (void)bus, (void)sender, (void)path, (void)interface, (void)error, (void)unused;
  if (strcmp(name, "IsStatusNotifierHostRegistered") == 0) return g_variant_new_boolean(TRUE);
  if (strcmp(name, "ProtocolVersion") == 0) return g_variant_new_int32(0);
  return g_variant_new_strv(NULL, 0);
}

static void on_bus(GDBusConnection* bus, const char* name, gpointer info) {
  (void)name;
  static const GDBusInterfaceVTable vtable = {on_call, on_property, NULL, {0}};
  g_dbus_connection_register_object(bus, "/StatusNotifierWatcher",
                                    ((GDBusNodeInfo*)info)->interfaces[0], &vtable, NULL, NULL,
                                    NULL);
}

static void on_name(GDBusConnection* bus, const char* name, gpointer unused) {
  (void)bus, (void)name, (void)unused;
  printf("ready\n");
  fflush(stdout);
}

static void on_lost(GDBusConnection* bus, const char* name, gpointer loop) {
  (void)bus, (void)name;
  printf("lost the name\n");
  fflush(stdout);
  g_main_loop_quit(loop);
}

int main(void) {
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(WATCHER_XML, NULL);
  GMainLoop* loop = g_main_loop_new(NULL, FALSE);
  g_bus_own_name(G_BUS_TYPE_SESSION, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE,
                 on_bus, on_name, on_lost, info, NULL);
  g_main_loop_run(loop);
  return 0;
}
