// lumoq-shell-probe: the shell of the program around a probe page and a command handler of its
// own, for the window tests. It is built like the program (the same context, policy and
// window), so what the probe page sees is what the embedded page sees.
//
// stdout, one JSON object a line: {"call": NAME} for every call that reaches the handler, and
// the probe page's reports ({"report": ...}). stdin, one JSON object a line: {"event": NAME,
// "payload": VALUE}, emitted to the page (how the tests ask the page to run a check).
//
// Commands: "echo" answers its arguments; "raw" answers {size} bytes of i % 251; "fail"
// answers the error {text}; "report" prints its arguments; "silent" drops the call unanswered;
// every other name is left to the shell.

#include <gtk/gtk.h>

#include <cstdio>
#include <string>
#include <thread>

#include "app/app_context.hpp"
#include "json/json_text.hpp"
#include "shell/shell.hpp"

namespace {

void print_line(const nlohmann::json& value) {
  const std::string text = lumoq::write_json(value) + "\n";
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

std::size_t size_argument(const lumoq::Arguments& arguments) {
  const auto* json = std::get_if<nlohmann::json>(&arguments);
  return json && json->contains("size") ? json->at("size").get<std::size_t>() : 0;
}

bool handle(lumoq::Call call) {
  const std::string& name = call.command;
  if (name != "echo" && name != "raw" && name != "fail" && name != "report" && name != "silent") {
    return false;
  }
  if (name != "report") print_line({{"call", name}});
  // Replies come from another thread, as the program's commands do.
  std::thread([call = std::move(call)]() mutable {
    const auto* json = std::get_if<nlohmann::json>(&call.arguments);
    if (call.command == "echo") {
      call.reply.send(lumoq::JsonReply{json ? lumoq::write_json(*json) : "null"});
    } else if (call.command == "raw") {
      lumoq::Bytes bytes(size_argument(call.arguments));
      for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i % 251);
      call.reply.send(lumoq::RawReply{std::move(bytes)});
    } else if (call.command == "fail") {
      call.reply.send(lumoq::ErrorReply{json ? json->value("text", "") : ""});
    } else if (call.command == "report") {
      print_line({{"report", json ? *json : nlohmann::json()}});
      call.reply.send(lumoq::JsonReply{"null"});
    }
    // "silent": the call goes without a reply.
  }).detach();
  return true;
}

// Lines on stdin become events for the page.
gboolean on_input(GIOChannel* channel, GIOCondition, gpointer shell) {
  gchar* line = nullptr;
  gsize length = 0;
  const GIOStatus status = g_io_channel_read_line(channel, &line, &length, nullptr, nullptr);
  if (status == G_IO_STATUS_EOF || status == G_IO_STATUS_ERROR) return G_SOURCE_REMOVE;
  const auto value = lumoq::parse_json(line ? std::string_view(line, length) : "");
  g_free(line);
  if (value && value->is_object()) {
    static_cast<lumoq::shell::Shell*>(shell)->emit(value->value("event", ""),
                                                   value->value("payload", nlohmann::json()));
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main() {
  auto builder = lumoq::shell::ShellBuilder::make();
  if (!builder) return 101;
  builder->set_command_handler(handle);
  print_line({{"key", builder->bridge_key()}});
  auto shell =
      std::move(*builder).build(lumoq::build_app_context(lumoq::shell::embedded_asset_source()));
  if (!shell) {
    std::fprintf(stderr, "error while running the probe: %s\n", shell.error().c_str());
    return 101;
  }
  GIOChannel* input = g_io_channel_unix_new(0);
  g_io_add_watch(input, GIOCondition(G_IO_IN | G_IO_HUP), on_input, shell->get());
  return (*shell)->run();
}
