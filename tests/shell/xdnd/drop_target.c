/* A plain XDND drop target, to prove the drag source and its xdotool driver.
 *
 *   lumoq-drop-target
 *
 * Opens an undecorated window at (400,100), 320 x 320, that accepts "text/uri-list" drops and
 * reports on stdout, one line each:
 *   ready <X window id>   once mapped
 *   enter                 the first motion of a drag over the window
 *   leave                 the drag left (GTK also sends this just before a drop)
 *   drop                  the button was released over the window
 *   path <path>           each dropped URI as a local path, in the drop's order
 *   not-a-path <uri>      a dropped URI with no local path
 *   received <count>      the end of one drop's data
 * Exits after 60 seconds.
 */

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <stdio.h>

enum { kX = 400, kY = 100, kSide = 320, kLifetimeSeconds = 60 };

typedef struct {
  gboolean inside;
} Target;

static void say(const char* word, const char* detail) {
  if (detail == NULL) {
    printf("%s\n", word);
  } else {
    printf("%s %s\n", word, detail);
  }
  fflush(stdout);
}

static gboolean on_map(GtkWidget* window, GdkEvent* event, gpointer data) {
  (void)event;
  (void)data;
  gchar* id =
      g_strdup_printf("%lu", (unsigned long)gdk_x11_window_get_xid(gtk_widget_get_window(window)));
  say("ready", id);
  g_free(id);
  return FALSE;
}

static gboolean on_drag_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                               guint time, gpointer data) {
  (void)x;
  (void)y;
  Target* target = data;
  if (!target->inside) say("enter", NULL);
  target->inside = TRUE;
  const gboolean wanted = gtk_drag_dest_find_target(widget, context, NULL) != GDK_NONE;
  gdk_drag_status(context, wanted ? GDK_ACTION_COPY : 0, time);
  return TRUE;
}

static void on_drag_leave(GtkWidget* widget, GdkDragContext* context, guint time, gpointer data) {
  (void)widget;
  (void)context;
  (void)time;
  Target* target = data;
  target->inside = FALSE;
  say("leave", NULL);
}

static gboolean on_drag_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                             gpointer data) {
  (void)x;
  (void)y;
  (void)data;
  say("drop", NULL);
  gtk_drag_get_data(widget, context, gdk_atom_intern_static_string("text/uri-list"), time);
  return TRUE;
}

static void on_drag_data_received(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                                  GtkSelectionData* selection, guint info, guint time,
                                  gpointer data) {
  (void)widget;
  (void)x;
  (void)y;
  (void)info;
  (void)data;
  gchar** uris = gtk_selection_data_get_uris(selection);
  guint count = 0;
  for (gchar** uri = uris; uri != NULL && *uri != NULL; ++uri, ++count) {
    gchar* path = g_filename_from_uri(*uri, NULL, NULL);
    say(path != NULL ? "path" : "not-a-path", path != NULL ? path : *uri);
    g_free(path);
  }
  g_strfreev(uris);
  gchar* total = g_strdup_printf("%u", count);
  say("received", total);
  g_free(total);
  gtk_drag_finish(context, count > 0, FALSE, time);
}

static gboolean end_of_life(gpointer data) {
  (void)data;
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    fprintf(stderr, "lumoq-drop-target: cannot open the display\n");
    return 1;
  }
  Target target = {FALSE};
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "lumoq drop target");
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_window_set_default_size(GTK_WINDOW(window), kSide, kSide);
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  gtk_window_move(GTK_WINDOW(window), kX, kY);

  GtkWidget* area = gtk_event_box_new();
  gtk_widget_set_size_request(area, kSide, kSide);
  gtk_container_add(GTK_CONTAINER(window), area);
  gtk_drag_dest_set(area, 0, NULL, 0, GDK_ACTION_COPY);
  gtk_drag_dest_add_uri_targets(area);

  g_signal_connect(window, "map-event", G_CALLBACK(on_map), NULL);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  g_signal_connect(area, "drag-motion", G_CALLBACK(on_drag_motion), &target);
  g_signal_connect(area, "drag-leave", G_CALLBACK(on_drag_leave), &target);
  g_signal_connect(area, "drag-drop", G_CALLBACK(on_drag_drop), NULL);
  g_signal_connect(area, "drag-data-received", G_CALLBACK(on_drag_data_received), NULL);

  gtk_widget_show_all(window);
  g_timeout_add_seconds(kLifetimeSeconds, end_of_life, NULL);
  gtk_main();
  return 0;
}
