#pragma once
// Owning references to GLib objects: one unref (or free) when the holder goes.

#include <glib-object.h>

#include <memory>

namespace lumoq::shell {

struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object) g_object_unref(object);
  }
};
template <class T>
using GRef = std::unique_ptr<T, GObjectUnref>;

struct GBytesUnref {
  void operator()(GBytes* bytes) const {
    if (bytes) g_bytes_unref(bytes);
  }
};
using BytesRef = std::unique_ptr<GBytes, GBytesUnref>;

}  // namespace lumoq::shell
