#include "shell/bridge/bridge.hpp"

#include <libsoup/soup.h>

#include <atomic>
#include <memory>
#include <utility>

#include "json/json_text.hpp"
#include "shell/bridge/bridge_route.hpp"
#include "shell/bridge/random_token.hpp"
#include "shell/bridge/scheme_response.hpp"

namespace lumoq::shell {

namespace {

constexpr auto PIECES_IDLE = std::chrono::seconds(60);

Headers answer_headers(std::string type) {
  return {{"Content-Type", std::move(type)},
          {"Access-Control-Allow-Origin", std::string(PAGE_ORIGIN)},
          {"Cache-Control", "no-store"}};
}

std::string header(WebKitURISchemeRequest* request, const char* name) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* value = headers ? soup_message_headers_get_one(headers, name) : nullptr;
  return value ? value : "";
}

// Reads the stream synchronously to its end. A read error stops the loop just like end of stream,
// so the body may be cut short without notice.
Bytes read_body(WebKitURISchemeRequest* request) {
  Bytes body;
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);  // transfer full
  if (!stream) return body;
  std::uint8_t buffer[16384];
  for (;;) {
    const gssize got = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr);
    if (got <= 0) break;
    body.insert(body.end(), buffer, buffer + got);
  }
  g_object_unref(stream);
  return body;
}

Result<Arguments> arguments_of(WebKitURISchemeRequest* request, ByteEscapes escapes) {
  Bytes body = read_body(request);
  // An octet-stream content type passes the body through as bytes. Anything else is parsed as
  // JSON, and an empty body counts as {}.
  if (header(request, "Content-Type").rfind("application/octet-stream", 0) == 0) {
    return Arguments(std::move(body));
  }
  const std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
  Result<nlohmann::json> value = parse_json(text.empty() ? std::string_view("{}") : text, escapes);
  if (!value) return fail("the call's arguments are not JSON: " + value.error());
  return Arguments(std::move(*value));
}

// One call's request while its command works: finished once, on the main thread. A call whose
// reply channel is dropped without a reply is answered with an error rather than left hanging.
class PendingCall {
 public:
  PendingCall(Bridge& bridge, WebKitURISchemeRequest* request, std::string command)
      : bridge_(bridge),
        request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))),
        command_(std::move(command)) {}

  // Always queues one job, which gives up the reference taken in the constructor. When no reply
  // was sent, the job also carries the error reply, so the page never waits forever.
  ~PendingCall() {
    auto* job = new Job{&bridge_, request_,
                        answered_.load() ? std::nullopt : std::optional<Reply>(unanswered())};
    g_idle_add_full(G_PRIORITY_DEFAULT, &PendingCall::run_job, job, nullptr);
  }

  // Any thread.
  void reply(Reply reply) {
    // exchange lets the first reply win across threads, and later ones are dropped. The job takes
    // its own request reference because this PendingCall may be destroyed before the idle callback
    // runs.
    if (answered_.exchange(true)) return;
    auto* job =
        new Job{&bridge_, WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request_)), std::move(reply)};
    g_idle_add_full(G_PRIORITY_DEFAULT, &PendingCall::run_job, job, nullptr);
  }
  // The shell's own answer, on the main thread, when the handler did not take the call.
  void mark_answered() { answered_ = true; }

 private:
  struct Job {
    Bridge* bridge;
    WebKitURISchemeRequest* request;  // one reference, given up by the job
    std::optional<Reply> reply;
  };

  // Runs from the main loop's idle source, where the bridge may be touched. The Job is freed on
  // every path.
  static gboolean run_job(gpointer data) {
    const std::unique_ptr<Job> job(static_cast<Job*>(data));
    if (job->reply) job->bridge->answer(job->request, std::move(*job->reply));
    g_object_unref(job->request);
    return G_SOURCE_REMOVE;
  }

  Reply unanswered() const {
    return ErrorReply{"the command " + command_ + " ended without an answer"};
  }

  Bridge& bridge_;
  WebKitURISchemeRequest* request_;
  std::string command_;
  std::atomic<bool> answered_{false};
};

}  // namespace

Bridge::Bridge(std::string key, CommandHandler handler, WindowOf window_of, Builtins& builtins)
    : key_(std::move(key)),
      handler_(std::move(handler)),
      window_of_(std::move(window_of)),
      builtins_(builtins),
      pieces_(REPLY_PIECE_SIZE, [] { return random_token(16); }) {
  // Every 10 seconds, held reply pieces idle for longer than PIECES_IDLE (60 s) are released. The
  // destructor removes the timer, so it never fires on a destroyed bridge.
  idle_timer_ = g_timeout_add_seconds(
      10,
      [](gpointer self) {
        static_cast<Bridge*>(self)->pieces_.release_idle(ReplyPieces::Clock::now(), PIECES_IDLE);
        return gboolean(G_SOURCE_CONTINUE);
      },
      this);
}

Bridge::~Bridge() {
  if (idle_timer_) g_source_remove(idle_timer_);
}

void Bridge::handle(WebKitURISchemeRequest* request) {
  const std::optional<BridgeRequest> route =
      parse_bridge_uri(webkit_uri_scheme_request_get_uri(request));
  ShellWindow* window =
      route ? window_of_(webkit_uri_scheme_request_get_web_view(request)) : nullptr;
  const std::string origin = header(request, "Origin");
  // route is dereferenced here only when window is non-null, and window can only be non-null if
  // route parsed.
  if (!window || !bridge_admits(origin, route->key, key_)) {
    return refuse(request, route, window, origin);
  }
  if (const auto* piece = std::get_if<PieceRoute>(&route->route)) {
    return serve_piece(request, piece->id, piece->index);
  }
  std::string command = std::get<InvokeRoute>(route->route).command;
  if (builtins_.is_builtin(command)) return call_builtin(request, command, *window, origin);
  // The page hands back the paths it was given, byte escapes and all (json/json_text.hpp).
  Result<Arguments> arguments = arguments_of(request, ByteEscapes::read);
  if (!arguments) return answer(request, ErrorReply{arguments.error()});

  // Shared by the reply channel and this frame. When the last copy goes, its destructor answers a
  // call that got no reply.
  const auto pending = std::make_shared<PendingCall>(*this, request, command);
  Call call{command, std::move(*arguments),
            ReplyChannel([pending](Reply reply) { pending->reply(std::move(reply)); })};
  // The handler declined the call. Marking it answered keeps the destructor from sending a second
  // response.
  if (!handler_(std::move(call))) {
    pending->mark_answered();
    answer(request, ErrorReply{"Command " + command + " not found"});
  }
}

// Refused before anything is read. Only a built-in called with the right key from another
// origin hears why.
void Bridge::refuse(WebKitURISchemeRequest* request, const std::optional<BridgeRequest>& route,
                    ShellWindow* window, const std::string& origin) {
  const auto* invoke = route ? std::get_if<InvokeRoute>(&route->route) : nullptr;
  // The built-in's own check error goes back as JSON only when the key is right and the origin is
  // the problem. Every other refusal is an empty 403.
  if (window && invoke && builtins_.is_builtin(invoke->command) &&
      bridge_admits(PAGE_ORIGIN, route->key, key_)) {
    const Status checked = builtins_.check(invoke->command, *window, origin);
    if (!checked) {
      return finish_request(request, 403, answer_headers("application/json"),
                            write_json(nlohmann::json(checked.error())));
    }
  }
  finish_request(request, 403, {{"Content-Type", "text/plain"}}, std::string());
}

// Checked before its arguments are read; then run here, on the main thread.
void Bridge::call_builtin(WebKitURISchemeRequest* request, const std::string& command,
                          ShellWindow& window, const std::string& origin) {
  if (Status checked = builtins_.check(command, window, origin); !checked) {
    return answer(request, ErrorReply{checked.error()});
  }
  // Built-ins refuse byte escapes in their arguments, unlike handler commands, which read them
  // back.
  Result<Arguments> arguments = arguments_of(request, ByteEscapes::refused);
  if (!arguments) return answer(request, ErrorReply{arguments.error()});
  answer(request, builtins_.run(command, *arguments, window));
}

void Bridge::answer(WebKitURISchemeRequest* request, Reply reply) {
  if (auto* json = std::get_if<JsonReply>(&reply)) {
    return finish_request(request, 200, answer_headers("application/json"), std::move(json->text));
  }
  if (auto* error = std::get_if<ErrorReply>(&reply)) {
    return finish_request(request, 400, answer_headers("application/json"),
                          write_json(nlohmann::json(std::move(error->text))));
  }
  Bytes& bytes = std::get<RawReply>(reply).bytes;
  // With 2 MiB pieces, a 2 MiB reply goes in one response. One byte more makes it a held reply,
  // and its index text is sent instead.
  if (bytes.size() <= pieces_.piece_size()) {
    auto held = std::make_shared<const Bytes>(std::move(bytes));
    return finish_request(request, 200, answer_headers("application/octet-stream"),
                          HeldBytes{held, held->data(), held->size()});
  }
  Result<std::string> index = pieces_.hold(std::move(bytes), ReplyPieces::Clock::now());
  // Holding may fail, and that error then goes back as an ordinary error reply.
  if (!index) return answer(request, ErrorReply{index.error()});
  finish_request(request, 200, answer_headers("application/vnd.lumoq.pieces+json"),
                 std::move(*index));
}

void Bridge::serve_piece(WebKitURISchemeRequest* request, const std::string& id,
                         std::size_t index) {
  // A piece that take() no longer has, such as one released after 60 idle seconds, gets a 404.
  std::optional<HeldBytes> piece = pieces_.take(id, index, ReplyPieces::Clock::now());
  if (!piece) {
    return finish_request(request, 404, answer_headers("application/json"),
                          write_json(nlohmann::json("this part of the reply is gone")));
  }
  finish_request(request, 200, answer_headers("application/octet-stream"), std::move(*piece));
}

}  // namespace lumoq::shell
