#pragma once
// Drag and drop on the web view, turned into the page's events "drag-enter", "drag-leave" and
// "drag-drop" ({paths: [...]}). The web view itself never sees a drop, so it never opens a
// dropped file or link.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace lumoq::shell {

// Takes over the view's drag-and-drop signals for as long as it lives.
class DragAndDrop {
 public:
  explicit DragAndDrop(WebKitWebView* view);
  ~DragAndDrop();
  DragAndDrop(const DragAndDrop&) = delete;
  DragAndDrop& operator=(const DragAndDrop&) = delete;

 private:
  static gboolean on_motion(GtkWidget*, GdkDragContext* context, gint, gint, guint time,
                            gpointer self);
  static void on_leave(GtkWidget*, GdkDragContext*, guint, gpointer self);
  static gboolean on_left(gpointer self);
  static gboolean on_drop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time,
                          gpointer self);
  static void on_data(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* data,
                      guint, guint time, gpointer self);
  void cancel_leave();

  WebKitWebView* view_;
  gulong handlers_[4] = {};
  bool inside_ = false;
  guint leave_timer_ = 0;
};

}  // namespace lumoq::shell
