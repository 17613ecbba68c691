/*
 * Lets a line on stdin ask the running shell for the page's User Timing measures. A watch on
 * descriptor 0 reads each line. For "measures" it searches every toplevel window depth-first for
 * the first web view and evaluates a script there, and the asynchronous callback prints the
 * result. Each request gets exactly one line on stdout, which is "null" when nothing could be
 * measured.
 */
#include "page_measures.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>

namespace lumoq::e2e {
namespace {

constexpr const char* MEASURES_SCRIPT =
    "JSON.stringify(performance.getEntriesByType('measure').map((e) => [e.name, e.duration]))";

WebKitWebView* find_view(GtkWidget* widget) {
  if (WEBKIT_IS_WEB_VIEW(widget)) return WEBKIT_WEB_VIEW(widget);
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  WebKitWebView* found = nullptr;
  // The loop stops at the first view found, and g_list_free releases only the list, not the
  // widgets.
  for (GList* child = children; child && !found; child = child->next) {
    found = find_view(GTK_WIDGET(child->data));
  }
  g_list_free(children);
  return found;
}

WebKitWebView* page_view() {
  GList* windows = gtk_window_list_toplevels();
  WebKitWebView* found = nullptr;
  for (GList* window = windows; window && !found; window = window->next) {
    found = find_view(GTK_WIDGET(window->data));
  }
  g_list_free(windows);
  return found;
}

void print_line(const char* text) {
  std::fputs(text, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void on_measures(GObject* view, GAsyncResult* result, gpointer /*data*/) {
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (!value) {
    print_line("null");
    g_error_free(error);
    return;
  }
  char* text = jsc_value_to_string(value);
  print_line(text);
  g_free(text);
  g_object_unref(value);
}

gboolean on_request(GIOChannel* channel, GIOCondition /*condition*/, gpointer /*data*/) {
  char* line = nullptr;
  gsize length = 0;
  // End of input or a read error removes the watch, so a closed stdin ends the answering.
  if (g_io_channel_read_line(channel, &line, &length, nullptr, nullptr) != G_IO_STATUS_NORMAL) {
    return G_SOURCE_REMOVE;
  }
  // Only the first eight characters are compared, so a line with anything after "measures" still
  // counts.
  const bool asked = std::strncmp(line, "measures", 8) == 0;
  g_free(line);
  WebKitWebView* view = asked ? page_view() : nullptr;
  if (!view) {
    print_line("null");
    return G_SOURCE_CONTINUE;
  }
  webkit_web_view_evaluate_javascript(view, MEASURES_SCRIPT, -1, nullptr, nullptr, nullptr,
                                      on_measures, nullptr);
  return G_SOURCE_CONTINUE;
}

}  // namespace

void answer_measure_requests() {
  GIOChannel* channel = g_io_channel_unix_new(0);
  g_io_add_watch(channel, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), on_request,
                 nullptr);
  // The watch holds its own reference to the channel, so dropping this one leaves the channel
  // alive.
  g_io_channel_unref(channel);
}

}  // namespace lumoq::e2e
