// The terminal host: runs a program on the real terminal, presenting the
// cell screen through the presenter, pumping keys and mouse reports in
// through the key decoder, and handing the terminal back as it was found on
// every way out. The other terminal_*.cpp files do the parts it calls on.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/host.hpp"
#include "platform/terminal.hpp"
#include "platform/terminal_parts.hpp"

namespace pc {

void Write_All(int fd, const char* data, std::size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, data, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, 100);
        continue;
      }
      return;
    }
    data += n;
    length -= static_cast<std::size_t>(n);
  }
}

namespace {

timespec Now() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return now;
}

long Milliseconds_Since(const timespec& start) {
  const timespec now = Now();
  return (now.tv_sec - start.tv_sec) * 1000L + (now.tv_nsec - start.tv_nsec) / 1000000L;
}

constexpr char Ctrl_C = 3;
constexpr int Escape_Wait_Ms = 25;
constexpr int Drain_Wait_Ms = 200;
// Bytes decoded at a time, and the most that the look-ahead holds (beyond
// it, input waits in the terminal).
constexpr std::size_t Decode_Chunk = 512;
constexpr std::size_t Look_Ahead_Limit = 256 * 1024;

class Terminal_Host final : public Host {
 public:
  Terminal_Host(Terminal_Caps caps, Decoder_Options decoder_options, bool mouse, bool alt_screen)
      : caps_(caps),
        presenter_(caps),
        decoder_(decoder_options),
        mouse_(mouse),
        alt_screen_(alt_screen) {}

  bool Take_Over() {
    if (!Enter_Raw_Mode(caps_, alt_screen_)) return false;
    // Sent with the first frame, so that the terminal gets both in one write.
    pending_ = Set_Up_Bytes(alt_screen_, mouse_enabled_, caps_.bce);
    presenter_.Invalidate();
    taken_ = true;
    Query_Size();
    return true;
  }

  // Everything the terminal has sent is read into the look-ahead at once, so
  // that a Ctrl-C is seen however much pasted text waits before it; the
  // decoder takes from the look-ahead only while the keyboard buffer is
  // empty, a read's worth at a time.
  void Pump_Input(int timeout_ms) override {
    if (timeout_ms == 0 && Looked_Just_Now()) {
      Handle_Signals();
      return;
    }
    std::vector<Terminal_Event> events;
    bool delivered = false;
    int wait = Keys_Buffered() > 0 || !unread_.empty() ? 0 : timeout_ms;
    for (;;) {
      Handle_Signals();
      pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {Wake_Fd(), POLLIN, 0}};
      const int ready = ::poll(fds, 2, wait);
      if (ready < 0 && errno != EINTR) Terminal_Lost();
      Note_Look(wait == 0 && ready == 0);
      if (ready > 0 && (fds[1].revents & POLLIN)) Drain_Wake_Pipe();
      Handle_Signals();
      if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
        delivered = Read_Terminal() || delivered;
      }
      if (Keys_Buffered() == 0 && !unread_.empty()) {
        Feed_Decoder(events);
        if (decoder_.Pending() && unread_.empty()) {
          pollfd more{STDIN_FILENO, POLLIN, 0};
          if (::poll(&more, 1, Escape_Wait_Ms) <= 0) decoder_.Timeout(events);
        }
        // The rest is decoded on the next turn, without waiting.
        if (decoder_.Pending()) {
          wait = 0;
          continue;
        }
      }
      delivered = Deliver(events) || delivered;
      events.clear();
      if (delivered || timeout_ms >= 0 || Keys_Buffered() > 0) return;
      if (Resize_Pending()) continue;
      wait = unread_.empty() ? -1 : 0;
    }
  }

  void Present() override {
    if (!taken_) return;
    Handle_Signals();
    std::string out = pending_;
    pending_.clear();
    if (!presenter_.Screen_Fits()) {
      if (!notice_shown_) {
        out += Size_Notice_Bytes(columns_, lines_);
        notice_shown_ = true;
        escapes_ = 0;
        presenter_.Invalidate();
      }
    } else {
      notice_shown_ = false;
      int column = 0;
      int row = 0;
      Get_Cursor_Position(column, row);
      presenter_.Render(Video_Memory(), column, row, Get_Cursor_Type(), out);
    }
    out += pending_bells_;
    pending_bells_.clear();
    if (!out.empty()) Write_All(STDOUT_FILENO, out.data(), out.size());
  }

  bool Has_Mouse() override { return mouse_; }
  bool Mouse_Absolute() override { return true; }

  void Enable_Mouse() override {
    if (!mouse_ || mouse_enabled_) return;
    mouse_enabled_ = true;
    if (taken_) pending_ += Mouse_On;
  }

  bool Is_Monochrome() override { return caps_.colors == Terminal_Caps::Colors::None; }

  // A beep never holds up keys that are already waiting: then it only rings
  // (merged with the other bells of the frame), and its wait ends as soon as
  // a key comes.
  void Tone(int, int milliseconds) override {
    Bell();
    if (Input_Waiting()) return;
    Present();
    Wait_For_Input(milliseconds);
  }

  // Bells between two frames ring once.
  void Bell() override {
    if (pending_bells_.empty()) pending_bells_ = "\a";
  }

  void Delay(int milliseconds) override {
    if (milliseconds <= 0) return;
    timespec t{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
  }

  Date Today() override {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday};
  }

  bool Run_Child(const std::string& name) override {
    const std::string path = Child_Path(name);
    if (path.empty()) return false;
    Give_Terminal();
    Lend_Terminal(true);
    const bool started = Run_And_Wait(name, path);
    Lend_Terminal(false);
    // A Ctrl-C typed while the child had the terminal was the child's.
    Forget_Interrupt();
    Retake_Terminal();
    return started;
  }

  // No last frame goes before it: leaving the alternate screen, or clearing
  // the screen without one, would wipe it at once. The mouse is switched
  // off, the terminal asked for its cursor position (the answer marks the
  // end of the input to be thrown away) and the terminal restored, in one
  // write.
  void Hand_Back() override {
    if (!taken_) return;
    taken_ = false;
    std::string out = Unsent_Bytes();
    out += Mouse_Off;
    out += "\x1b[6n";
    Append_Restore_Bytes(out);
    if (Final_Screen_Kept()) Append_Final_Screen(presenter_, Video_Memory(), out);
    Write_All(STDOUT_FILENO, out.data(), out.size());
    Drain_Stray_Input();
    Leave_Raw_Mode(true);
    unread_.clear();
    unread_at_ = 0;
  }

  [[noreturn]] void Exit(int code) override {
    Hand_Back();
    std::fflush(nullptr);
    std::exit(code);
  }

  [[noreturn]] void Break_Exit() override {
    Hand_Back();
    Write_All(STDOUT_FILENO, "^C\r\n", 4);
    std::fflush(nullptr);
    ::signal(SIGINT, SIG_DFL);
    ::raise(SIGINT);
    std::_Exit(130);
  }

 private:
  // As in Hand_Back, the frame that leaving would wipe is not sent; the
  // restore bytes switch the mouse off too.
  void Give_Terminal() {
    std::string out = Unsent_Bytes();
    Append_Restore_Bytes(out);
    Write_All(STDOUT_FILENO, out.data(), out.size());
    Leave_Raw_Mode(false);
    taken_ = false;
  }

  // The terminal is set up again; the program's next frame, drawn anew in
  // full, goes out with the set-up bytes.
  void Retake_Terminal() { Take_Over(); }

  // Set-up bytes and bells that no frame has carried yet.
  std::string Unsent_Bytes() {
    std::string out = pending_ + pending_bells_;
    pending_.clear();
    pending_bells_.clear();
    return out;
  }

  void Query_Size() {
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
      columns_ = size.ws_col;
      lines_ = size.ws_row;
    } else {
      columns_ = Screen_Columns;
      lines_ = Screen_Lines;
    }
    presenter_.Set_Terminal_Size(columns_, lines_);
  }

  // The checks for a key or Ctrl-C that drawing and polling loops make come
  // far more often than anyone types: after a look that found nothing, the
  // next millisecond's checks are answered without asking the terminal
  // again. Signals are still taken at once, and any wait looks.
  static constexpr long Quiet_Look_Ns = 1'000'000;

  static long Now_Ns() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1'000'000'000L + now.tv_nsec;
  }

  bool Looked_Just_Now() const {
    return quiet_since_ns_ >= 0 && unread_.empty() && !decoder_.Pending() &&
           Now_Ns() - quiet_since_ns_ < Quiet_Look_Ns;
  }

  void Note_Look(bool found_nothing) { quiet_since_ns_ = found_nothing ? Now_Ns() : -1; }

  void Handle_Signals() {
    if (Take_Interrupt()) Deliver_Break();
    if (Take_Suspend()) Suspend();
    if (Take_Continue() && taken_) {
      // Stopped without a word (SIGSTOP): the terminal is handed back first,
      // since what it shows and its modes are unknown now.
      Give_Terminal();
      Resume();
    }
    if (Take_Resize()) {
      Query_Size();
      presenter_.Invalidate();
      notice_shown_ = false;
      if (taken_) {
        pending_ += "\x1b[0m\x1b[2J";
        Present();
      }
    }
  }

  // While the window is too small for the screen, nothing typed reaches the
  // program: Esc twice in a row leaves it, Ctrl-C still breaks it, and
  // everything else is thrown away.
  bool Deliver_To_Notice(const Terminal_Event& e) {
    if (e.kind == Terminal_Event::Kind::Break) {
      Deliver_Break();
      return true;
    }
    if (e.kind != Terminal_Event::Kind::Key) return false;
    escapes_ = e.key.ascii == 27 ? escapes_ + 1 : 0;
    if (escapes_ >= 2) Exit(0);
    return false;
  }

  bool Deliver(const std::vector<Terminal_Event>& events) {
    bool any = false;
    for (const Terminal_Event& e : events) {
      if (!presenter_.Screen_Fits()) {
        any = Deliver_To_Notice(e) || any;
        continue;
      }
      switch (e.kind) {
        case Terminal_Event::Kind::Key:
          Deliver_Key(e.key);
          any = true;
          break;
        case Terminal_Event::Kind::Break:
          Deliver_Break();
          any = true;
          break;
        case Terminal_Event::Kind::Mouse_Motion:
          // The terminal's pointer is where the user sees it: its motion
          // alone moves nothing on the screen.
          break;
        case Terminal_Event::Kind::Mouse_Button:
          if (e.button <= 1) {
            int column = -1;
            int row = -1;
            if (!presenter_.Screen_Cell(e.column - 1, e.row - 1, column, row)) column = row = -1;
            Deliver_Mouse_Button_At(e.button, e.down, column, row);
            any = true;
          }
          break;
        case Terminal_Event::Kind::Mouse_Wheel:
          Deliver_Mouse_Wheel(e.notches);
          any = true;
          break;
        case Terminal_Event::Kind::Cursor_Report: break;
      }
    }
    return any;
  }

  // Throws away everything that arrives until the answer to the cursor
  // position request of Hand_Back, so that nothing typed or reported is left
  // for the shell.
  void Drain_Stray_Input() {
    decoder_.Expect_Cursor_Report(true);
    std::vector<Terminal_Event> events;
    const timespec start = Now();
    for (;;) {
      const long elapsed = Milliseconds_Since(start);
      if (elapsed >= Drain_Wait_Ms) break;
      pollfd p{STDIN_FILENO, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(Drain_Wait_Ms - elapsed)) <= 0) break;
      std::uint8_t bytes[256];
      const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
      if (n <= 0) break;
      events.clear();
      decoder_.Feed(bytes, static_cast<std::size_t>(n), events);
      for (const Terminal_Event& e : events) {
        if (e.kind == Terminal_Event::Kind::Cursor_Report) return;
      }
    }
  }

  // Reads what the terminal has sent into the look-ahead, as long as more
  // is there at once. A Ctrl-C among it is taken out and delivered now;
  // true when one was.
  bool Read_Terminal() {
    bool interrupted = false;
    if (unread_at_ > 0) {
      unread_.erase(0, unread_at_);
      unread_at_ = 0;
    }
    while (unread_.size() < Look_Ahead_Limit) {
      char bytes[4096];
      const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) Terminal_Lost();
      if (n < 0) break;
      for (ssize_t i = 0; i < n; ++i) {
        if (bytes[i] == Ctrl_C) {
          Deliver_Break();
          interrupted = true;
        } else {
          unread_ += bytes[i];
        }
      }
      pollfd more{STDIN_FILENO, POLLIN, 0};
      if (::poll(&more, 1, 0) <= 0) break;
    }
    return interrupted;
  }

  std::size_t Unread() const { return unread_.size() - unread_at_; }

  void Feed_Decoder(std::vector<Terminal_Event>& events) {
    const std::size_t n = std::min(Decode_Chunk, Unread());
    decoder_.Feed(reinterpret_cast<const std::uint8_t*>(unread_.data() + unread_at_), n, events);
    unread_at_ += n;
    if (unread_at_ == unread_.size()) {
      unread_.clear();
      unread_at_ = 0;
    }
  }

  // Keys or a Ctrl-C wait, in the keyboard buffer, the look-ahead, the
  // decoder or the terminal.
  bool Input_Waiting() {
    if (Keys_Buffered() > 0 || Break_Pending() || Unread() > 0 || decoder_.Pending()) return true;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
  }

  // Waits up to milliseconds, less when input or a signal comes.
  void Wait_For_Input(int milliseconds) {
    const timespec start = Now();
    for (;;) {
      const long elapsed = Milliseconds_Since(start);
      if (elapsed >= milliseconds) return;
      pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {Wake_Fd(), POLLIN, 0}};
      const int ready = ::poll(fds, 2, static_cast<int>(milliseconds - elapsed));
      if (ready > 0 || (ready < 0 && errno != EINTR)) return;
    }
  }

  // Job control stop: the terminal is handed back, the program stops as
  // the signal would stop it, and once it goes on it takes the terminal
  // again and draws the whole screen anew.
  void Suspend() {
    const bool had_terminal = taken_;
    if (had_terminal) Give_Terminal();
    Stop_As_Suspended();
    Take_Continue();
    if (had_terminal) Resume();
  }

  // Going on after a stop: whoever had the terminal meanwhile may have
  // changed its modes and screen.
  void Resume() {
    Take_Over();
    Present();
  }

  [[noreturn]] void Terminal_Lost() {
    // The terminal went away: what can be put back is put back, and the
    // program ends as the hang-up would end it.
    Restore_Terminal_Now();
    taken_ = false;
    ::signal(SIGHUP, SIG_DFL);
    ::raise(SIGHUP);
    std::_Exit(129);
  }

  Terminal_Caps caps_;
  Presenter presenter_;
  Key_Decoder decoder_;
  bool mouse_;
  bool alt_screen_;
  bool mouse_enabled_ = false;
  bool taken_ = false;
  bool notice_shown_ = false;
  int columns_ = Screen_Columns;
  int lines_ = Screen_Lines;
  int escapes_ = 0;           // Esc keys in a row while the size notice shows
  long quiet_since_ns_ = -1;  // when a look at the terminal last found nothing
  std::string pending_bells_;
  std::string pending_;  // terminal set-up bytes for the next write
  std::string unread_;   // read from the terminal, not yet decoded
  std::size_t unread_at_ = 0;
};

}  // namespace

void Open_Standard_Descriptors() {
  // One poll tells of all three: a descriptor that is not open reports
  // POLLNVAL.
  pollfd standard[] = {{STDIN_FILENO, 0, 0}, {STDOUT_FILENO, 0, 0}, {STDERR_FILENO, 0, 0}};
  while (::poll(standard, 3, 0) < 0) {
    if (errno != EINTR && errno != EAGAIN) return;
  }
  for (const pollfd& standard_fd : standard) {
    if ((standard_fd.revents & POLLNVAL) == 0) continue;
    const int fd = standard_fd.fd;
    const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    // The lowest free number is fd itself.
    if (opened >= 0 && opened != fd) ::close(opened);
  }
}

int Run_On_Terminal(const char* program_name, int (*body)()) {
  Open_Standard_Descriptors();
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "%s: standard input and output must be a terminal\n", program_name);
    return 1;
  }
  const Terminal_Capabilities found =
      Detect_Capabilities(Read_Terminfo(STDOUT_FILENO), Read_Terminal_Environment());
  if (!found.missing.empty()) {
    std::fprintf(stderr, "%s: %s\n", program_name, found.missing.c_str());
    return 1;
  }

  Install_Signal_Handlers();
  static Terminal_Host* host = nullptr;
  host = new Terminal_Host(found.caps, found.decoder, found.mouse, found.alt_screen);
  Install_Host(host);
  if (!host->Take_Over()) {
    std::fprintf(stderr, "%s: the terminal cannot be set up\n", program_name);
    return 1;
  }
  const int code = body();
  host->Hand_Back();
  return code;
}

}  // namespace pc
