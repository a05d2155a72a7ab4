/*
 * Attaches to the running program with ptrace and lets it go on from one system call stop to the
 * next while a second thread types the key. Entries of pwrite64 and fdatasync are counted, and at
 * the nth the program stays stopped until SIGKILL ends it.
 */
#include "support/write_tracer.h"

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <thread>

namespace varnolix::testing {

namespace {

// Waits until the killed tracee's death has been collected.
void Reap(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, __WALL) == pid && !WIFEXITED(status) && !WIFSIGNALED(status)) {
  }
}

}  // namespace

WriteTrace KillAtWrite(TmuxSession& program, const std::string& key, int nth,
                       std::chrono::milliseconds window) {
  WriteTrace trace;
  const pid_t pid = program.ProgramPid();
  if (pid <= 0 || ::ptrace(PTRACE_SEIZE, pid, nullptr, PTRACE_O_TRACESYSGOOD) != 0) return trace;
  trace.traced = true;
  // PTRACE_SEIZE leaves the program running, but PTRACE_SYSCALL needs it stopped, hence the
  // interrupt and the wait between them.
  int status = 0;
  ::ptrace(PTRACE_INTERRUPT, pid, nullptr, nullptr);
  ::waitpid(pid, &status, __WALL);
  ::ptrace(PTRACE_SYSCALL, pid, nullptr, nullptr);
  // ptrace requests must come from the attaching thread, so the typing moves to another.
  std::thread sender([&] { program.SendKeys(key); });
  const auto until = std::chrono::steady_clock::now() + window;
  while (std::chrono::steady_clock::now() < until) {
    if (::waitpid(pid, &status, __WALL) != pid || WIFEXITED(status) || WIFSIGNALED(status)) break;
    int deliver = 0;
    // PTRACE_O_TRACESYSGOOD adds 0x80 to system call stops: SIGTRAP is 5, so they read 0x85.
    if (WIFSTOPPED(status) && WSTOPSIG(status) == (SIGTRAP | 0x80)) {
      __ptrace_syscall_info info{};
      ::ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info);
      // A call stops at its entry and at its exit; counting entries counts it once.
      if (info.op == PTRACE_SYSCALL_INFO_ENTRY &&
          (info.entry.nr == SYS_pwrite64 || info.entry.nr == SYS_fdatasync)) {
        ++trace.calls;
        trace.last = info.entry.nr == SYS_pwrite64 ? WriteCall::kPwrite : WriteCall::kFdatasync;
        if (trace.calls == nth) break;
      }
    } else if (WIFSTOPPED(status) && WSTOPSIG(status) != SIGTRAP) {
      deliver = WSTOPSIG(status);  // a signal meant for the program
    }
    ::ptrace(PTRACE_SYSCALL, pid, nullptr, deliver);
  }
  ::kill(pid, SIGKILL);
  Reap(pid);
  sender.join();
  return trace;
}

}  // namespace varnolix::testing
