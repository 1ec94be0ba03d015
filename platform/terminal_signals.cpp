// Signals: Ctrl-C, window size changes and job control become flags that the
// input pump takes, woken through a pipe; every signal that would end the
// program ends a child program first, puts the terminal back and then ends
// the program as the signal would have.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>

#include "platform/terminal_parts.hpp"

namespace pc {
namespace {

int wake_pipe[2] = {-1, -1};
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t interrupted = 0;
volatile sig_atomic_t suspended = 0;
volatile sig_atomic_t continued = 0;

// Every signal whose default action ends the program, except Ctrl-C's,
// which the program handles itself.
constexpr int Ending_Signals[] = {
    SIGTERM,   SIGHUP,  SIGQUIT, SIGSEGV,   SIGBUS,  SIGFPE,  SIGILL, SIGABRT, SIGUSR1, SIGUSR2,
    SIGALRM,   SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGTRAP, SIGSYS, SIGPWR,  SIGIO,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

void Wake() {
  if (wake_pipe[1] >= 0) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_pipe[1], &c, 1);
  }
}

// Async-signal-safe: puts the terminal back and ends with the signal.
void On_Fatal_Signal(int signal_number) {
  End_Child(signal_number);
  Restore_Terminal_Now();
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

void On_Interrupt(int) {
  interrupted = 1;
  Wake();
}

void On_Resize(int) {
  resized = 1;
  Wake();
}

void On_Suspend(int) {
  suspended = 1;
  Wake();
}

void On_Continue(int) {
  continued = 1;
  Wake();
}

}  // namespace

void Install_Signal_Handlers() {
  if (::pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) wake_pipe[0] = wake_pipe[1] = -1;
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = On_Interrupt;
  ::sigaction(SIGINT, &action, nullptr);
  action.sa_handler = On_Resize;
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGWINCH, &action, nullptr);
  action.sa_handler = On_Continue;
  ::sigaction(SIGCONT, &action, nullptr);
  action.sa_flags = 0;
  action.sa_handler = On_Suspend;
  ::sigaction(SIGTSTP, &action, nullptr);
  // One that the program was started with ignored stays ignored. Each is
  // set and its old action read in one call, with all of them held back
  // meanwhile: one that comes before its old action is put back waits, and
  // is then ignored as it was.
  sigset_t ending;
  sigset_t before_mask;
  sigemptyset(&ending);
  for (const int s : Ending_Signals) sigaddset(&ending, s);
  const bool held = ::sigprocmask(SIG_BLOCK, &ending, &before_mask) == 0;
  action.sa_handler = On_Fatal_Signal;
  for (const int s : Ending_Signals) {
    struct sigaction before {};
    if (::sigaction(s, &action, &before) == 0 && before.sa_handler == SIG_IGN) {
      ::sigaction(s, &before, nullptr);
    }
  }
  if (held) ::sigprocmask(SIG_SETMASK, &before_mask, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
}

void Stop_As_Suspended() {
  struct sigaction stop {};
  struct sigaction handler {};
  sigemptyset(&stop.sa_mask);
  stop.sa_handler = SIG_DFL;
  ::sigaction(SIGTSTP, &stop, &handler);
  // Where no shell could go on with the program (an orphaned process
  // group) the system drops the signal, and the program simply goes on.
  ::raise(SIGTSTP);
  ::sigaction(SIGTSTP, &handler, nullptr);
}

bool Take_Interrupt() {
  if (!interrupted) return false;
  interrupted = 0;
  return true;
}

void Forget_Interrupt() {
  interrupted = 0;
}

bool Take_Suspend() {
  if (!suspended) return false;
  suspended = 0;
  return true;
}

bool Take_Continue() {
  if (!continued) return false;
  continued = 0;
  return true;
}

bool Take_Resize() {
  if (!resized) return false;
  resized = 0;
  return true;
}

bool Resize_Pending() {
  return resized != 0;
}

int Wake_Fd() {
  return wake_pipe[0];
}

void Drain_Wake_Pipe() {
  char junk[64];
  while (::read(wake_pipe[0], junk, sizeof junk) > 0) {
  }
}

}  // namespace pc
