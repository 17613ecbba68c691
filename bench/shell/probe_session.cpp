/*
 * Runs the shell probe as a child, first starting Xvfb and setting DISPLAY from the number it
 * reports when DISPLAY is unset, and talks to it over two pipes. start waits for a line holding
 * "loaded"; check writes one "probe-run" event line and reads until the report naming its check;
 * line splits the child's stdout into lines through buffer_, bounded by a deadline. The destructor
 * closes both pipes, then terminates and reaps the probe and Xvfb.
 */
#include "probe_session.hpp"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "json/json_text.hpp"

extern char** environ;

namespace lumoq::bench {

namespace {

// Spawns argv with its stdin and stdout on the given descriptors (-1: inherited).
pid_t spawn(const std::vector<std::string>& args, int in, int out) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (in >= 0) posix_spawn_file_actions_adddup2(&actions, in, 0);
  if (out >= 0) posix_spawn_file_actions_adddup2(&actions, out, 1);
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  // A failed spawn leaves -1, which stop skips and start reports.
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

void stop(pid_t pid) {
  // kill with 0 or -1 would signal a process group or every process, so those values send nothing.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  // Reaping keeps the child from lingering as a zombie.
  waitpid(pid, nullptr, 0);
}

}  // namespace

Result<std::unique_ptr<ProbeSession>> ProbeSession::start(const std::string& probe) {
  std::unique_ptr<ProbeSession> session(new ProbeSession());
  if (!std::getenv("DISPLAY")) {
    int display[2];
    if (pipe(display) != 0) return fail("no pipe");
    session->xvfb_ =
        spawn({"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, -1,
              display[1]);
    // Only Xvfb then holds the write end, so line sees end of file if it exits without writing.
    close(display[1]);
    // line reads from_probe_, so it borrows Xvfb's pipe; the leftover buffer is cleared so probe
    // lines start fresh.
    session->from_probe_ = display[0];
    const auto number = session->line(std::chrono::steady_clock::now() + std::chrono::seconds(30));
    close(display[0]);
    session->buffer_.clear();
    if (!number) return fail("Xvfb did not start");
    // A reported "99" becomes ":99"; the probe spawned below inherits it through environ.
    setenv("DISPLAY", (":" + *number).c_str(), 1);
  }
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return fail("no pipe");
  session->probe_ = spawn({probe}, in[0], out[1]);
  // The parent keeps only its own ends, so the probe's exit ends the reads in line.
  close(in[0]);
  close(out[1]);
  session->to_probe_ = in[1];
  session->from_probe_ = out[0];
  if (session->probe_ < 0) return fail("cannot start " + probe);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {  // up to the page's first report
    const auto text = session->line(deadline);
    if (!text) return fail("the probe page did not load: " + text.error());
    if (text->find("\"loaded\"") != std::string::npos) break;
  }
  return session;
}

ProbeSession::~ProbeSession() {
  if (to_probe_ >= 0) close(to_probe_);
  if (from_probe_ >= 0) close(from_probe_);
  stop(probe_);
  stop(xvfb_);
}

// A complete line already in buffer_ is returned before any read; text after the newline stays
// buffered for the next call.
Result<std::string> ProbeSession::line(std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    if (const std::size_t end = buffer_.find('\n'); end != std::string::npos) {
      std::string text = buffer_.substr(0, end);
      buffer_.erase(0, end + 1);
      return text;
    }
    // Under 1 ms left truncates to 0 and counts as timed out.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd wait{from_probe_, POLLIN, 0};
    if (left.count() <= 0 || poll(&wait, 1, static_cast<int>(left.count())) <= 0) {
      return fail("timed out");
    }
    char chunk[4096];
    const ssize_t got = read(from_probe_, chunk, sizeof chunk);
    // A read of 0 means the probe closed its stdout.
    if (got <= 0) return fail("the probe ended");
    buffer_.append(chunk, static_cast<std::size_t>(got));
  }
}

Result<nlohmann::json> ProbeSession::check(const std::string& check, nlohmann::json payload,
                                           std::chrono::seconds timeout) {
  payload["check"] = check;
  const std::string message =
      write_json(nlohmann::json{{"event", "probe-run"}, {"payload", payload}}) + "\n";
  if (write(to_probe_, message.data(), message.size()) != ssize_t(message.size())) {
    return fail("cannot write to the probe");
  }
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto text = line(deadline);
    if (!text) return text.failure();
    const auto value = parse_json(*text);
    // Lines that are not JSON, hold no "report", or report another check are skipped until the
    // deadline.
    if (!value || !value->contains("report")) continue;
    const nlohmann::json& report = value->at("report");
    if (report.value("check", "") != check) continue;
    if (!report.contains("resolved")) return fail("the check failed: " + write_json(report));
    return report.at("resolved");
  }
}

}  // namespace lumoq::bench
