#include "support/write_tracer.h"

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

namespace varnolix::testing {

namespace {

// Waits until the killed tracee's death has been collected.
void Reap(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, __WALL) == pid && !WIFEXITED(status) && !WIFSIGNALED(status)) {
  }
}

// The tracee is stopped at the entry of a call: the call is turned into
// one that does nothing, given -EIO on its way out, and the tracee let go.
void FailWithEio(pid_t pid) {
  int status = 0;
  user_regs_struct regs{};
  ::ptrace(PTRACE_GETREGS, pid, nullptr, &regs);
  regs.orig_rax = static_cast<unsigned long long>(-1);
  ::ptrace(PTRACE_SETREGS, pid, nullptr, &regs);
  ::ptrace(PTRACE_SYSCALL, pid, nullptr, nullptr);
  ::waitpid(pid, &status, __WALL);
  ::ptrace(PTRACE_GETREGS, pid, nullptr, &regs);
  regs.rax = static_cast<unsigned long long>(-EIO);
  ::ptrace(PTRACE_SETREGS, pid, nullptr, &regs);
  ::ptrace(PTRACE_DETACH, pid, nullptr, nullptr);
}

}  // namespace

WriteTrace TraceWrites(TmuxSession& program, const std::string& key, const WriteTraceTiming& timing,
                       const std::function<WriteAnswer(int count, WriteCall call)>& answer) {
  WriteTrace trace;
  const pid_t pid = program.ProgramPid();
  if (pid <= 0 || ::ptrace(PTRACE_SEIZE, pid, nullptr, PTRACE_O_TRACESYSGOOD) != 0) return trace;
  trace.traced = true;
  int status = 0;
  ::ptrace(PTRACE_INTERRUPT, pid, nullptr, nullptr);
  ::waitpid(pid, &status, __WALL);
  ::ptrace(PTRACE_SYSCALL, pid, nullptr, nullptr);
  std::thread sender([&] { program.SendKeys(key); });
  bool detached = false;
  auto until = std::chrono::steady_clock::now() + timing.window;
  while (std::chrono::steady_clock::now() < until) {
    if (::waitpid(pid, &status, __WALL) != pid || WIFEXITED(status) || WIFSIGNALED(status)) break;
    int deliver = 0;
    if (WIFSTOPPED(status) && WSTOPSIG(status) == (SIGTRAP | 0x80)) {
      __ptrace_syscall_info info{};
      ::ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info);
      if (info.op == PTRACE_SYSCALL_INFO_ENTRY &&
          (info.entry.nr == SYS_pwrite64 || info.entry.nr == SYS_fdatasync)) {
        const WriteCall call =
            info.entry.nr == SYS_pwrite64 ? WriteCall::kPwrite : WriteCall::kFdatasync;
        ++trace.calls;
        trace.last = call;
        if (timing.quietAfterWrite)
          until = std::chrono::steady_clock::now() + *timing.quietAfterWrite;
        const WriteAnswer a = answer(trace.calls, call);
        if (a == WriteAnswer::kKill) {
          ::kill(pid, SIGKILL);
          trace.killed = true;
          break;
        }
        if (a == WriteAnswer::kFailWithEio) {
          FailWithEio(pid);
          detached = true;
          break;
        }
      }
    } else if (WIFSTOPPED(status) && WSTOPSIG(status) != SIGTRAP) {
      deliver = WSTOPSIG(status);  // a signal meant for the program
    }
    ::ptrace(PTRACE_SYSCALL, pid, nullptr, deliver);
  }
  if (!trace.killed && !detached) {
    if (timing.killWhenOver) {
      ::kill(pid, SIGKILL);
      trace.killed = true;
    } else {
      // Let the program go on untraced: stopped first, so that it is not
      // detached while running.
      ::kill(pid, SIGSTOP);
      ::waitpid(pid, &status, __WALL);
      ::ptrace(PTRACE_DETACH, pid, nullptr, nullptr);
      ::kill(pid, SIGCONT);
    }
  }
  if (trace.killed) Reap(pid);
  sender.join();
  return trace;
}

}  // namespace varnolix::testing
