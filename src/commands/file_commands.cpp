/*
 * Implements the two file commands as coroutines. Each reads "path", does the file work on the run
 * time's blocking pool through run_blocking, and sends exactly one reply. Every awaited result is
 * nested: the outer level reports whether the background task ran at all, and the inner level
 * reports the file operation itself. read_audio_command works in two rounds: first a length check
 * against MAX_READ_BYTES, then a full read that checks the limit again.
 */
#include "commands/file_commands.hpp"

#include "commands/arguments.hpp"
#include "commands/file_reading.hpp"
#include "lumoq/analysis.hpp"
#include "runtime/blocking.hpp"

// Each awaited operation is first made into a named local and then awaited: g++ 12 may destroy
// the temporaries of a co_await expression twice (a lambda with captures, for one).

namespace lumoq {

namespace {

const char* const BACKGROUND_TASK_FAILED = "background task failed";
const char* const OVER_LIMIT = "this file is over 1 GB";

}  // namespace

boost::asio::awaitable<void> inspect_command(Call call, Runtime& runtime) {
  Result<std::string> path = read_text(call, "path");
  if (!path) {
    call.reply.send(ErrorReply{path.error()});
    co_return;
  }
  // The path is moved into the task so that the blocking thread owns its own copy.
  auto analysis =
      run_blocking(runtime, [path = std::move(path).value()] { return analyse_file(path); });
  const Result<Result<FileReport>> outcome = co_await std::move(analysis);
  // Here the outer failure's own text is sent, whereas read_audio_command replaces it with
  // BACKGROUND_TASK_FAILED.
  if (!outcome) {
    call.reply.send(ErrorReply{outcome.error()});
  } else if (!*outcome) {
    call.reply.send(ErrorReply{outcome->error()});
  } else {
    call.reply.send(JsonReply{file_report_json(outcome->value())});
  }
}

boost::asio::awaitable<void> read_audio_command(Call call, Runtime& runtime) {
  const Result<std::string> path = read_text(call, "path");
  if (!path) {
    call.reply.send(ErrorReply{path.error()});
    co_return;
  }
  auto metadata = run_blocking(runtime, [path = path.value()] { return file_length(path); });
  const Result<Result<std::uint64_t>> length = co_await std::move(metadata);
  if (!length) {
    call.reply.send(ErrorReply{BACKGROUND_TASK_FAILED});
    co_return;
  }
  if (!*length) {
    call.reply.send(ErrorReply{length->error()});
    co_return;
  }
  // A file larger than 1073741824 bytes (2^30) is refused from its stat length alone, without
  // being opened.
  if (length->value() > MAX_READ_BYTES) {
    call.reply.send(ErrorReply{OVER_LIMIT});
    co_return;
  }
  // The file can change between the stat and the read, so the limit is passed again. The expected
  // length is used only to size the first buffer.
  auto reading = run_blocking(runtime, [path = path.value(), expected = length->value()] {
    return read_whole_file(path, expected, MAX_READ_BYTES, OVER_LIMIT);
  });
  Result<Result<Bytes>> bytes = co_await std::move(reading);
  if (!bytes) {
    call.reply.send(ErrorReply{BACKGROUND_TASK_FAILED});
  } else if (!*bytes) {
    call.reply.send(ErrorReply{bytes->error()});
  } else {
    call.reply.send(RawReply{std::move(*bytes).value()});
  }
}

}  // namespace lumoq
