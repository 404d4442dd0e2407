/*
 * Looks a command up by name, runs its handler on the thread its `Runs` value asks for, and brings
 * the outcome back to the main thread for the reply. Exceptions become failure messages on the
 * way, so a handler reports trouble by throwing.
 */
#include "dispatcher.h"

#include <memory>

namespace velmora {
namespace {

// The outcome of one run: the result, or the failure's message.
using Outcome = std::variant<Result, std::string>;

Outcome run(const Dispatcher::Handler& handler, const Call& call) {
  try {
    return handler(call);
  } catch (const std::exception& error) {
    return std::string(error.what());
  }
}

void answer(const Reply& reply, Outcome outcome) {
  if (auto* result = std::get_if<Result>(&outcome))
    reply.done(std::move(*result));
  else
    reply.failed(std::move(std::get<std::string>(outcome)));
}

}  // namespace

Dispatcher::Dispatcher(ToMain to_main, std::size_t worker_threads, std::size_t transfer_threads)
    : to_main_(std::move(to_main)), workers_(worker_threads), transfers_(transfer_threads) {}

void Dispatcher::add(std::string name, Runs runs, Handler handler, Queued queued) {
  // Adding a name again replaces the earlier command.
  commands_.insert_or_assign(std::move(name), Command{runs, std::move(handler), std::move(queued)});
}

void Dispatcher::dispatch(const std::string& name, Call call, Reply reply) {
  const auto found = commands_.find(name);
  if (found == commands_.end()) {
    reply.failed("unknown command: " + name);
    return;
  }
  const Command& command = found->second;
  if (command.runs == Runs::on_main_thread) {
    answer(reply, run(command.handler, call));
    return;
  }
  // Told before the submit, so it comes ahead of the handler's run.
  if (command.queued) command.queued(call);
  WorkerPool& pool = command.runs == Runs::as_transfer ? transfers_ : workers_;
  // `command` is held by reference: entries of a std::map stay in place when others are added, and
  // the pools stop before the table goes.
  pool.submit([this, &command, call = std::move(call), reply = std::move(reply)]() mutable {
    // Shared so that the task for the main thread stays copyable, as std::function requires, while
    // the result itself is moved out.
    auto outcome = std::make_shared<Outcome>(run(command.handler, call));
    to_main_([reply = std::move(reply), outcome] { answer(reply, std::move(*outcome)); });
  });
}

}  // namespace velmora
