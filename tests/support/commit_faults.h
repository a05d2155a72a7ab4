#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>

#include "records/commit_journal.h"

namespace varnolix::testing {

// The exit status of a child process that a StepFault killed.
inline constexpr int kKilledStatus = 77;

// Interrupts a commit at its at-th step (0 for the first): kKill ends the
// process there and then, as SIGKILL would (nothing unwinds, nothing is
// cleaned up: run it in a child, RunInChild); kFail throws, as a failing
// system call would. kCount only counts the steps.
class StepFault : public CommitFaults {
 public:
  enum class Mode { kCount, kKill, kFail };
  StepFault(Mode mode, std::size_t at) : mode_(mode), at_(at) {}

  void Before(CommitStep step, std::size_t index) override {
    if (mode_ != Mode::kCount && count_ == at_) {
      if (mode_ == Mode::kKill) ::_exit(kKilledStatus);
      ++count_;
      throw std::runtime_error("injected failure at step " +
                               std::to_string(static_cast<int>(step)) + "." +
                               std::to_string(index));
    }
    ++count_;
    last_ = step;
  }
  std::size_t Steps() const { return count_; }
  CommitStep Last() const { return last_; }

 private:
  Mode mode_;
  std::size_t at_;
  std::size_t count_ = 0;
  CommitStep last_ = CommitStep::kPrepareStaged;
};

// Runs work in a child process and returns its exit status: 0 when work
// returned, 1 when it threw, kKilledStatus when a StepFault ended it.
inline int RunInChild(const std::function<void()>& work) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    int status = 0;
    try {
      work();
    } catch (...) {
      status = 1;
    }
    ::_exit(status);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace varnolix::testing
