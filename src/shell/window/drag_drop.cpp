/*
 * Turns GTK drag signals on a web view into page events, so the page, not WebKit, handles each
 * drag. The first motion of a drag emits drag-enter. A leave only starts a short timer, and a
 * following motion or drop cancels it. A drop asks for the URI list, and on_data turns that list
 * into local paths, finishes the drag and emits drag-drop. All handlers share inside_ and
 * leave_timer_ through the object passed as user data.
 */
#include "shell/window/drag_drop.hpp"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "shell/window/drop_paths.hpp"
#include "shell/window/page_events.hpp"

namespace lumoq::shell {

namespace {

// GTK sends a leave just before every drop; a leave counts only when no drop follows soon.
constexpr guint LEAVE_DELAY_MS = 50;

}  // namespace

DragAndDrop::DragAndDrop(WebKitWebView* view) : view_(view) {
  GtkWidget* widget = GTK_WIDGET(view);
  // All four handlers get this object as user data; the destructor disconnects each one by its
  // stored id.
  handlers_[0] = g_signal_connect(widget, "drag-motion", G_CALLBACK(on_motion), this);
  handlers_[1] = g_signal_connect(widget, "drag-leave", G_CALLBACK(on_leave), this);
  handlers_[2] = g_signal_connect(widget, "drag-drop", G_CALLBACK(on_drop), this);
  handlers_[3] = g_signal_connect(widget, "drag-data-received", G_CALLBACK(on_data), this);
}

DragAndDrop::~DragAndDrop() {
  // The pending timer also holds this pointer, so it is removed before the object goes.
  cancel_leave();
  for (const gulong handler : handlers_) g_signal_handler_disconnect(view_, handler);
}

// The first motion over the view is the drag's entry.
gboolean DragAndDrop::on_motion(GtkWidget*, GdkDragContext* context, gint, gint, guint time,
                                gpointer self) {
  auto& drops = *static_cast<DragAndDrop*>(self);
  drops.cancel_leave();
  if (!drops.inside_) {
    drops.inside_ = true;
    emit_to_page(drops.view_, "drag-enter", nlohmann::json::object());
  }
  // Returning TRUE ends the signal here, so WebKit's own motion handling does not run; only a copy
  // is offered to the source.
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  return TRUE;
}

void DragAndDrop::on_leave(GtkWidget*, GdkDragContext*, guint, gpointer self) {
  auto& drops = *static_cast<DragAndDrop*>(self);
  g_signal_stop_emission_by_name(drops.view_, "drag-leave");
  // Only one timer runs at a time. In a drop, the leave comes first and the drop a few
  // milliseconds later cancels its timer, so the page sees no drag-leave.
  if (!drops.inside_ || drops.leave_timer_) return;
  drops.leave_timer_ = g_timeout_add(LEAVE_DELAY_MS, &DragAndDrop::on_left, self);
}

gboolean DragAndDrop::on_left(gpointer self) {
  auto& drops = *static_cast<DragAndDrop*>(self);
  // The id is cleared first because returning G_SOURCE_REMOVE removes the source, and cancel_leave
  // must not remove it again.
  drops.leave_timer_ = 0;
  drops.inside_ = false;
  emit_to_page(drops.view_, "drag-leave", nlohmann::json::object());
  return G_SOURCE_REMOVE;
}

gboolean DragAndDrop::on_drop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time,
                              gpointer self) {
  auto& drops = *static_cast<DragAndDrop*>(self);
  drops.cancel_leave();
  // Resetting inside_ lets the next drag's first motion emit drag-enter again.
  drops.inside_ = false;
  // The data arrives later through drag-data-received, in on_data.
  gtk_drag_get_data(widget, context, gdk_atom_intern_static_string("text/uri-list"), time);
  return TRUE;
}

void DragAndDrop::on_data(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* data,
                          guint, guint time, gpointer self) {
  auto& drops = *static_cast<DragAndDrop*>(self);
  g_signal_stop_emission_by_name(drops.view_, "drag-data-received");
  std::vector<std::string> uris;
  if (gchar** list = gtk_selection_data_get_uris(data)) {
    for (gchar** uri = list; *uri; ++uri) uris.emplace_back(*uri);
    g_strfreev(list);
  }
  const std::vector<std::string> paths = local_paths(uris);
  // The drag counts as successful only when at least one local path came out. A dropped web link
  // still reaches the page as {paths: []}.
  gtk_drag_finish(context, !paths.empty(), FALSE, time);
  emit_to_page(drops.view_, "drag-drop", nlohmann::json{{"paths", paths}});
}

void DragAndDrop::cancel_leave() {
  // An id of zero means no timer is pending, so there is nothing to remove.
  if (leave_timer_) g_source_remove(leave_timer_);
  leave_timer_ = 0;
}

}  // namespace lumoq::shell
