#pragma once
// The command bridge: the ipc:// scheme through which the page's window.__SHELL__.invoke
// reaches the program's command handler, and its replies go back.
//
// A request runs only when it comes from the embedded page's origin, in one of the shell's own
// web views, with this launch's key; anything else is refused before any of it is read. The
// command handler gets the call on the main thread and may reply from any thread; the reply is
// carried back on the main thread. A name that the handler does not take is answered
// "Command {} not found".

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "shell/reply_pieces.hpp"
#include "shell/shell.hpp"

namespace lumoq::shell {

// Binary replies up to this size go back in one response; larger ones in pieces of this size.
inline constexpr std::size_t REPLY_PIECE_SIZE = 2u << 20;

class Bridge {
 public:
  using ViewCheck = std::function<bool(WebKitWebView*)>;

  Bridge(std::string key, CommandHandler handler, ViewCheck own_view);
  ~Bridge();
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  // The ipc:// scheme's request callback (main thread).
  void handle(WebKitURISchemeRequest* request);

  // Finishes a call's request with its reply (main thread).
  void answer(WebKitURISchemeRequest* request, Reply reply);

 private:
  void serve_piece(WebKitURISchemeRequest* request, const std::string& id, std::size_t index);

  std::string key_;
  CommandHandler handler_;
  ViewCheck own_view_;
  ReplyPieces pieces_;
  guint idle_timer_ = 0;
};

}  // namespace lumoq::shell
