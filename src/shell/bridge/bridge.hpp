#pragma once
// The command bridge: the ipc:// scheme through which the page's window.__SHELL__.invoke
// reaches the program's command handler, and its replies go back.
//
// A request runs only when it comes from the embedded page's origin, in one of the shell's own
// web views, with this launch's key; anything else is refused before any of it is read. The
// command handler gets the call on the main thread and may reply from any thread; the reply is
// carried back on the main thread. A name that the handler does not take is answered
// "Command {} not found".
//
// A call of one of the shell's built-in commands (builtins/catalogue.hpp) is checked against
// the grant before anything of it runs, and then runs in the shell itself: the program's
// handler never sees it. A built-in called with this launch's key from another origin is
// refused with the check's text as well (status 403).

#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>

#include "shell/bridge/bridge_route.hpp"
#include "shell/bridge/reply_pieces.hpp"
#include "shell/builtins/builtins.hpp"
#include "shell/shell.hpp"

namespace lumoq::shell {

// Binary replies up to this size go back in one response; larger ones in pieces of this size.
inline constexpr std::size_t REPLY_PIECE_SIZE = 2u << 20;

class Bridge {
 public:
  // The shell's window of a web view; null for a view that is not one of the shell's own.
  using WindowOf = std::function<ShellWindow*(WebKitWebView*)>;

  Bridge(std::string key, CommandHandler handler, WindowOf window_of, Builtins& builtins);
  ~Bridge();
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  // The ipc:// scheme's request callback (main thread).
  void handle(WebKitURISchemeRequest* request);

  // Finishes a call's request with its reply (main thread).
  void answer(WebKitURISchemeRequest* request, Reply reply);

 private:
  void serve_piece(WebKitURISchemeRequest* request, const std::string& id, std::size_t index);
  void refuse(WebKitURISchemeRequest* request, const std::optional<BridgeRequest>& route,
              ShellWindow* window, const std::string& origin);
  void call_builtin(WebKitURISchemeRequest* request, const std::string& command,
                    ShellWindow& window, const std::string& origin);

  std::string key_;
  CommandHandler handler_;
  WindowOf window_of_;
  Builtins& builtins_;
  ReplyPieces pieces_;
  guint idle_timer_ = 0;
};

}  // namespace lumoq::shell
