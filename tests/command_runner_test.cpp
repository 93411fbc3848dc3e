// The one runner every command goes through: what it does before and after a command, and
// what it makes of memory that runs out.

#include "grid/rules/command_runner.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "core/table.h"

namespace table {
namespace {

// Logs each call the runner makes in order. The holds count shows whether every hold has been
// released again.
class RecordingHost final : public CommandHost {
 public:
  Table& CommandTable() override { return table; }
  void EndRunningEdit() override { steps.push_back("end edit"); }
  void HoldFileCheck() override {
    ++holds;
    steps.push_back("hold");
  }
  void ReleaseFileCheck() override {
    --holds;
    steps.push_back("release");
  }
  void ApplyResult(const CommandResult& result) override {
    steps.push_back("apply");
    applied.push_back(result);
  }

  Table table;
  int holds = 0;
  std::vector<std::string> steps;
  std::vector<CommandResult> applied;
};

TEST(CommandRunnerTest, EndsTheEditHoldsTheCheckThenAppliesTheResultWithTheRowsRefresh) {
  RecordingHost host;
  RunCommand(host, {.refresh = 4}, [&] {
    host.steps.push_back("command");
    // The check is held while the command's own code runs, and released before the result is
    // applied.
    EXPECT_EQ(host.holds, 1);
    CommandResult r = CommandResult::Refreshing(1);
    r.status = "done";
    return r;
  });
  EXPECT_EQ(host.steps,
            (std::vector<std::string>{"end edit", "hold", "command", "release", "apply"}));
  ASSERT_EQ(host.applied.size(), 1u);
  // The 4 given with the command and the 1 it returned both reach the window, as 5.
  EXPECT_EQ(host.applied[0].refresh, 5u);
  EXPECT_EQ(host.applied[0].status, "done");

  // The edit itself and a window that lets the program go on.
  host.steps.clear();
  // Each option turned off drops its steps, here the edit's end and the hold with its release. The
  // result is applied even when it is empty.
  RunCommand(host, {.endsEdit = false, .holdsFileCheck = false}, [] { return CommandResult(); });
  EXPECT_EQ(host.steps, std::vector<std::string>{"apply"});
}

TEST(CommandRunnerTest, MemoryThatRunsOutIsABeepAndAWordAndTheWindowStillRefreshes) {
  RecordingHost host;
  // Set before the run, so the check at the end shows that a failed command does not clear the
  // mark.
  host.table.Dirty = 1;
  RunCommand(host, {.refresh = 2}, []() -> CommandResult { throw std::bad_alloc(); });
  // The release has to happen on the exception's way out too, or the file check would stay held.
  EXPECT_EQ(host.holds, 0);
  ASSERT_EQ(host.applied.size(), 1u);
  EXPECT_TRUE(host.applied[0].beep);
  EXPECT_EQ(host.applied[0].status, window_texts::kCommandOutOfMemory);
  EXPECT_EQ(host.applied[0].refresh, 2u);
  EXPECT_EQ(host.table.Dirty, 1);
}

// Runs a long command's work as a window does, with what the user does meanwhile.
class WorkingHost final : public CommandHost {
 public:
  Table& CommandTable() override { return table; }
  void EndRunningEdit() override {}
  void HoldFileCheck() override {}
  void ReleaseFileCheck() override {}
  void ApplyResult(const CommandResult& result) override {
    // The status is joined to the step's name, so a refusal with "stopped" is logged as
    // "applystopped".
    steps.push_back("apply" + result.status.value_or(""));
  }
  bool RunLongWork(const WatchedWork& work, const char* doing) override {
    steps.push_back(doing);
    // Runs before the work itself, so commands issued here arrive while the long one is under way.
    if (meanwhile) meanwhile();
    WorkWatch watch;
    // The stop is set before the work starts. Work that never asks the watch still runs, which is
    // why "read" is logged in the stopped case as well.
    if (escPressed) watch.Stop();
    work(watch);
    return !watch.Stopped();
  }

  Table table;
  std::function<void()> meanwhile;
  bool escPressed = false;
  std::vector<std::string> steps;
};

TEST(CommandRunnerTest, ACommandThatComesWhileALongOneWorksWaitsForItUnlessEscStoppedIt) {
  WorkingHost host;
  const auto command = [&host](std::string name) {
    return [&host, name] {
      host.steps.push_back(name);
      return CommandResult();
    };
  };
  host.meanwhile = [&] {
    EXPECT_TRUE(host.Working());
    // Returns without running the command, which is only queued behind the long one.
    RunCommand(host, {}, command("second"));
    RunCommand(host, {}, command("third"));
  };
  const auto copy = [&] {
    const bool ended =
        RunWork(LongWorkRunner(host, "copying"), [&](WorkWatch&) { host.steps.push_back("read"); });
    // The writing part lies outside the long work, so a stop leaves it undone.
    if (!ended) return CommandResult::RefusedWith("stopped");
    host.steps.push_back("write");
    return CommandResult();
  };
  RunCommand(host, {}, copy);
  EXPECT_FALSE(host.Working());
  // The waiting commands start only after the first result has been applied, and run in the order
  // they came, each with its own apply.
  EXPECT_EQ(host.steps, (std::vector<std::string>{"copying", "read", "write", "apply", "second",
                                                  "apply", "third", "apply"}));

  host.steps.clear();
  host.escPressed = true;
  RunCommand(host, {}, copy);
  // "second" and "third" were issued again during this run, but the stop drops them instead of
  // running them late.
  EXPECT_EQ(host.steps, (std::vector<std::string>{"copying", "read", "applystopped"}));
  // Nothing waits any more.
  host.steps.clear();
  host.meanwhile = nullptr;
  // A dropped command must not turn up behind the next one either.
  RunCommand(host, {}, command("later"));
  EXPECT_EQ(host.steps, (std::vector<std::string>{"later", "apply"}));
}

#ifndef NDEBUG
TEST(CommandRunnerDeathTest, ACommandThatMarksTheTableChangedMustTellItsJournal) {
  RecordingHost host;
  // Told: fine.
  RunCommand(host, {}, [&] {
    host.table.Dirty = 1;
    // Telling the journal of a single cell is enough to account for the raised Dirty.
    NoteCellChanged(host.table, 1, 1);
    return CommandResult();
  });
  // Back to 0, since a table already marked would hide that the next command marks it.
  host.table.Dirty = 0;
  // A load that replaced the table, or a command that only marks it, says so.
  RunCommand(host, {}, [&] {
    host.table.Dirty = 1;
    CommandResult r;
    // This value in the result stands in for telling the journal.
    r.changed = kMarkedChanged;
    return r;
  });
  host.table.Dirty = 0;
  // Here Dirty rises with neither a journal call nor kMarkedChanged, and the runner stops the
  // program. The empty pattern accepts whatever message it prints.
  EXPECT_DEATH(RunCommand(host, {},
                          [&] {
                            host.table.Dirty = 1;
                            return CommandResult();
                          }),
               "");
}
#endif

}  // namespace
}  // namespace table
