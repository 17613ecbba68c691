/* A real XDND drag source for the window tests.
 *
 *   lumoq-drag-source <path>...
 *
 * Opens a small undecorated window at the top-left corner of the screen (0,0, 160 x 160) whose
 * whole area starts a drag with button 1. The drag offers "text/uri-list": the file:// URIs of
 * the given paths, in order (relative paths are taken from the working directory). Prints
 * "ready <X window id>" once the window is mapped, "accepted" when a window under the pointer
 * has answered that it takes the drop, and "drag-end" when the drag is over, then exits 0;
 * with no drag it gives up after 10 minutes and exits 1. Drive it with xdotool (xdnd.py).
 */

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <stdio.h>

enum { kSide = 160, kGiveUpSeconds = 600 };

typedef struct {
  gchar** uris; /* NULL-terminated */
  int status;
} Source;

static gboolean on_map(GtkWidget* window, GdkEvent* event, gpointer data) {
  (void)event;
  (void)data;
  printf("ready %lu\n", (unsigned long)gdk_x11_window_get_xid(gtk_widget_get_window(window)));
  fflush(stdout);
  return FALSE;
}

static void on_drag_data_get(GtkWidget* widget, GdkDragContext* context,
                             GtkSelectionData* selection, guint info, guint time, gpointer data) {
  (void)widget;
  (void)context;
  (void)info;
  (void)time;
  const Source* source = data;
  gtk_selection_data_set_uris(selection, source->uris);
}

static void on_action_changed(GdkDragContext* context, GdkDragAction action, gpointer data) {
  (void)context;
  (void)data;
  if (action != 0) {
    printf("accepted\n");
    fflush(stdout);
  }
}

static void on_drag_begin(GtkWidget* widget, GdkDragContext* context, gpointer data) {
  (void)widget;
  (void)data;
  g_signal_connect(context, "action-changed", G_CALLBACK(on_action_changed), NULL);
}

static gboolean on_drag_failed(GtkWidget* widget, GdkDragContext* context, GtkDragResult result,
                               gpointer data) {
  (void)widget;
  (void)context;
  (void)data;
  fprintf(stderr, "lumoq-drag-source: the drag failed (GtkDragResult %d)\n", (int)result);
  return FALSE;
}

static void on_drag_end(GtkWidget* widget, GdkDragContext* context, gpointer data) {
  (void)widget;
  (void)context;
  Source* source = data;
  printf("drag-end\n");
  fflush(stdout);
  source->status = 0;
  gtk_main_quit();
}

static gboolean give_up(gpointer data) {
  (void)data;
  fprintf(stderr, "lumoq-drag-source: no drag within %d seconds\n", kGiveUpSeconds);
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

/* The URIs of the paths, or NULL after printing why one has none. */
static gchar** uris_of(int count, char** paths) {
  gchar** uris = g_new0(gchar*, (gsize)count + 1);
  for (int i = 0; i < count; ++i) {
    gchar* absolute = g_canonicalize_filename(paths[i], NULL);
    GError* error = NULL;
    uris[i] = g_filename_to_uri(absolute, NULL, &error);
    g_free(absolute);
    if (uris[i] == NULL) {
      fprintf(stderr, "lumoq-drag-source: %s: %s\n", paths[i], error->message);
      g_error_free(error);
      g_strfreev(uris);
      return NULL;
    }
  }
  return uris;
}

static GtkWidget* make_window(Source* source) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "lumoq drag source");
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_window_set_default_size(GTK_WINDOW(window), kSide, kSide);
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  gtk_window_move(GTK_WINDOW(window), 0, 0);

  GtkWidget* area = gtk_event_box_new();
  gtk_widget_set_size_request(area, kSide, kSide);
  gtk_container_add(GTK_CONTAINER(window), area);
  gtk_drag_source_set(area, GDK_BUTTON1_MASK, NULL, 0, GDK_ACTION_COPY);
  gtk_drag_source_add_uri_targets(area);

  g_signal_connect(window, "map-event", G_CALLBACK(on_map), NULL);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  g_signal_connect(area, "drag-data-get", G_CALLBACK(on_drag_data_get), source);
  g_signal_connect(area, "drag-begin", G_CALLBACK(on_drag_begin), NULL);
  g_signal_connect(area, "drag-end", G_CALLBACK(on_drag_end), source);
  g_signal_connect(area, "drag-failed", G_CALLBACK(on_drag_failed), NULL);
  return window;
}

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    fprintf(stderr, "lumoq-drag-source: cannot open the display\n");
    return 1;
  }
  if (argc < 2) {
    fprintf(stderr, "usage: lumoq-drag-source <path>...\n");
    return 2;
  }
  Source source = {uris_of(argc - 1, argv + 1), 1};
  if (source.uris == NULL) return 2;
  GtkWidget* window = make_window(&source);
  gtk_widget_show_all(window);
  g_timeout_add_seconds(kGiveUpSeconds, give_up, NULL);
  gtk_main();
  g_strfreev(source.uris);
  return source.status;
}
