/*
 * Runs a command under ptrace and counts the rename system calls it enters, killing it at the
 * chosen one. The child asks to be traced and stops itself before the exec, which lets the parent
 * set its options first; the parent then steps it from one system call stop to the next until it
 * ends or is killed.
 */
#include "support/rename_killer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace varnolix::testing {

namespace {

bool IsRename(unsigned long long nr) {
  return nr == SYS_rename || nr == SYS_renameat || nr == SYS_renameat2;
}

}  // namespace

KilledRun RunKilledAtRename(const std::vector<std::string>& argv, int killAt) {
  KilledRun run;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return run;
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      ::dup2(null, 1);
      ::dup2(null, 2);
    }
    // LeakSanitizer stops the world through ptrace at exit, which a traced
    // process cannot; in a sanitizer build the traced command runs without it.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string options = std::string(asan == nullptr ? "" : asan) + ":detect_leaks=0";
    ::setenv("ASAN_OPTIONS", options.c_str(), 1);
    ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    ::raise(SIGSTOP);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  // The first stop awaited is the SIGSTOP the child raises on itself; a child that ended instead
  // leaves run.traced false.
  if (::waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) return run;
  ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  run.traced = true;
  int deliver = 0;
  for (;;) {
    ::ptrace(PTRACE_SYSCALL, pid, nullptr, deliver);
    // Cleared after each resume, so a signal is passed on once.
    deliver = 0;
    if (::waitpid(pid, &status, 0) != pid) break;
    if (WIFEXITED(status)) {
      run.status = WEXITSTATUS(status);
      break;
    }
    if (WIFSIGNALED(status)) break;
    if (!WIFSTOPPED(status)) continue;
    // PTRACE_O_TRACESYSGOOD sets bit 0x80 in system call stops, which tells them from a plain
    // SIGTRAP.
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      // The stop of the exec, or a signal meant for the command.
      if (WSTOPSIG(status) != SIGTRAP) deliver = WSTOPSIG(status);
      continue;
    }
    __ptrace_syscall_info info{};
    ::ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info);
    // Each call stops at entry and at exit; counting entries alone counts a rename once and
    // catches it before it takes effect.
    if (info.op != PTRACE_SYSCALL_INFO_ENTRY || !IsRename(info.entry.nr)) continue;
    // The count is at least 1 here, so a killAt of 0 never matches.
    if (++run.renames == killAt) {
      ::kill(pid, SIGKILL);
      run.killed = true;
      while (::waitpid(pid, &status, 0) == pid && !WIFEXITED(status) && !WIFSIGNALED(status)) {
        ::ptrace(PTRACE_CONT, pid, nullptr, 0);
      }
      break;
    }
  }
  return run;
}

}  // namespace varnolix::testing
