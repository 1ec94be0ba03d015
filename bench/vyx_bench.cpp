// The suite's benchmark: drives the built firstaid, and dialog's menu beside
// it, on a pseudo-terminal read back through libvterm, and prints a table of
//   - write calls and bytes per key for scripted runs, beside the least
//     number of bytes that could have carried the same change of the screen;
//   - start-up and key response times (medians, firstaid against dialog);
//   - the peak resident memory of each program over its run.
//
//   vyx_bench [--runs N] [--firstaid PATH] [--calendar PATH] [--receipt PATH]
//             [--dialog PATH] [--dump]
//
// Write calls are counted inside the programs by the preloaded write_counter
// library; the peak memory comes from wait4() in a small launcher (this
// program started as "vyx_bench --launch REPORT PROGRAM ARGS..."). The exit
// code is 0 when every goal is met, 2 when one is missed, 1 when a run could
// not be made.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cups_fixture.hpp"
#include "pty_session.hpp"
#include "temporary_folder.hpp"

namespace {

using Clock = std::chrono::steady_clock;
namespace keys = e2e::keys;

constexpr int Rows = 25;
constexpr int Columns = 80;

// ---------------------------------------------------------------------------
// The launcher: runs the program as its child and reports the child's peak
// resident set (KiB) and wait status.

int Launch(int argc, char** argv) {
  if (argc < 4) return 126;
  const char* report = argv[2];
  const pid_t pid = ::fork();
  if (pid < 0) return 126;
  if (pid == 0) {
    ::execv(argv[3], argv + 3);
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  while (::wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) return 126;
  }
  if (FILE* out = std::fopen(report, "w")) {
    std::fprintf(out, "%ld %d\n", usage.ru_maxrss, status);
    std::fclose(out);
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

// ---------------------------------------------------------------------------
// Screens as the emulator holds them, and the least bytes between two.

struct Screen {
  std::vector<e2e::Cell> cells;  // row after row
  int cursor_row = 1;
  int cursor_column = 1;
  bool cursor_visible = true;
  const e2e::Cell& At(int row, int column) const {
    return cells[static_cast<std::size_t>((row - 1) * Columns + (column - 1))];
  }
};

Screen Snap(const e2e::Pty_Session& s) {
  Screen screen;
  screen.cells.reserve(Rows * Columns);
  for (int row = 1; row <= Rows; ++row) {
    for (int column = 1; column <= Columns; ++column) screen.cells.push_back(s.At(row, column));
  }
  screen.cursor_row = s.Cursor_Row();
  screen.cursor_column = s.Cursor_Column();
  screen.cursor_visible = s.Cursor_Visible();
  return screen;
}

bool Same_Pen(const e2e::Cell& a, const e2e::Cell& b) {
  // A colour given by palette index is compared by index, any other by value.
  const bool fore = a.fore_index == b.fore_index && (a.fore_index >= 0 || a.fore == b.fore);
  const bool back = a.back_index == b.back_index && (a.back_index >= 0 || a.back == b.back);
  return fore && back && a.bold == b.bold && a.underline == b.underline && a.reverse == b.reverse &&
         a.blink == b.blink;
}

bool Same_Look(const e2e::Cell& a, const e2e::Cell& b) {
  return a.character == b.character && Same_Pen(a, b);
}

// The session's screen shows exactly the cells of the reference.
bool Shows(const e2e::Pty_Session& s, const Screen& reference) {
  for (int row = 1; row <= Rows; ++row) {
    for (int column = 1; column <= Columns; ++column) {
      if (!Same_Look(s.At(row, column), reference.At(row, column))) return false;
    }
  }
  return true;
}

int Digits(int n) {
  int d = 1;
  while (n >= 10) {
    n /= 10;
    ++d;
  }
  return d;
}

// Length of the SGR parameter that selects a colour: "3N"/"9N" or "4N"/"10N"
// for the sixteen, "38;5;N" beyond; a colour not given by index counts as
// the terminal's default ("39", "49"), the cheapest case.
int Colour_Parameter(int index, bool back) {
  if (index < 0) return 2;
  if (index < 8) return 2;
  if (index < 16) return back ? 3 : 2;
  return 5 + Digits(index);
}

// Bytes of the shortest SGR sequence from pen from (none: unknown, taken as
// plain attributes) to pen to.
std::size_t Colour_Change_Cost(const e2e::Cell* from, const e2e::Cell& to) {
  std::vector<int> lengths;
  auto attribute = [&](bool was, bool is) {
    if (was != is) lengths.push_back(is ? 1 : 2);
  };
  const e2e::Cell plain;
  const e2e::Cell& old = from != nullptr ? *from : plain;
  const bool fore_changed = from == nullptr || old.fore_index != to.fore_index ||
                            (to.fore_index < 0 && old.fore != to.fore);
  const bool back_changed = from == nullptr || old.back_index != to.back_index ||
                            (to.back_index < 0 && old.back != to.back);
  if (fore_changed) lengths.push_back(Colour_Parameter(to.fore_index, false));
  if (back_changed) lengths.push_back(Colour_Parameter(to.back_index, true));
  attribute(old.bold, to.bold);
  attribute(old.underline, to.underline);
  attribute(old.reverse, to.reverse);
  attribute(old.blink, to.blink);
  if (lengths.empty()) return 0;
  std::size_t cost = 3 + lengths.size() - 1;  // ESC [ ... m and the separators
  for (const int n : lengths) cost += static_cast<std::size_t>(n);
  return cost;
}

// Bytes of the shortest cursor move from (row, column; column 0: unknown) to
// row, column: CUP, CHA, CUF/CUB, CUU/CUD, CR LF, and a line feed straight
// down (the programs turn output processing off).
std::size_t Move_Cost(int from_row, int from_column, int row, int column) {
  auto absolute = [](int r, int c) {
    return 3 + (r > 1 ? Digits(r) : 0) + (c > 1 ? 1 + Digits(c) : 0);
  };
  auto relative = [](int n) { return 3 + (n > 1 ? Digits(n) : 0); };
  auto to_column = [&](int c) { return c == 1 ? 1 : 3 + Digits(c); };
  if (from_column > 0 && from_row == row && from_column == column) return 0;
  int best = absolute(row, column);
  if (from_row == row) {
    best = std::min(best, to_column(column));
    if (from_column > 0 && column > from_column)
      best = std::min(best, relative(column - from_column));
    if (from_column > 0 && column < from_column)
      best = std::min(best, relative(from_column - column));
  }
  if (row == from_row + 1) {
    best =
        std::min(best, 2 + (column > 1 ? std::min(relative(column - 1), 3 + Digits(column)) : 0));
    if (from_column == column) best = 1;
  }
  if (from_column > 0 && from_column == column && row != from_row) {
    best = std::min(best, relative(std::abs(row - from_row)));
  }
  return static_cast<std::size_t>(best);
}

std::size_t Utf8_Length(char32_t c) {
  if (c < 0x80) return 1;
  if (c < 0x800) return 2;
  if (c < 0x10000) return 3;
  return 4;
}

// What the terminal under measurement offers beyond plain text and moves:
// ECH and REP, and erasing in the current background colour (ED too).
struct Terminal_Model {
  bool erase = false;   // ech and bce
  bool repeat = false;  // rep
  bool clear = false;   // bce: CSI 2 J clears in the current colours
};

// xterm-256color, the terminal type of every run, has all three.
constexpr Terminal_Model Xterm_Model{true, true, true};

// The colours the terminal was last told, carried from key to key.
struct Pen {
  bool known = false;
  e2e::Cell cell;
};

std::size_t Pen_Cost(const Pen& from, const e2e::Cell& to) {
  if (from.known && Same_Pen(from.cell, to)) return 0;
  return Colour_Change_Cost(from.known ? &from.cell : nullptr, to);
}

// CSI n X, CSI n b: the count left out where it is 1.
std::size_t Counted_Cost(int n) {
  return static_cast<std::size_t>(3 + (n > 1 ? Digits(n) : 0));
}

// A blank that an erase in its own colours leaves exactly.
bool Erasable(const e2e::Cell& c) {
  return c.character == U' ' && !c.bold && !c.underline && !c.reverse && !c.blink;
}

struct Change {
  std::size_t least = 0;  // bytes
  int cells = 0;
  int rows = 0;  // rows with a changed cell
};

// The least bytes that change the cells of one row that differ, from the
// cursor and pen given (both left where the row's output ends). The row is
// covered by segments: a move to a changed cell, then every cell up to a
// later changed one, unchanged ones between rewritten; each run of equal
// cells written, or written once and repeated; the segment's last run may be
// erased instead. A shortest path over the segments' ends finds the least.
std::size_t Least_Row(const Screen& before, const Screen& after, int row, const Terminal_Model& m,
                      int& row_at, int& column_at, Pen& pen) {
  std::vector<int> next_changed(Columns + 2, Columns + 1);  // 1-based columns
  for (int c = Columns; c >= 1; --c) {
    next_changed[c] = Same_Look(before.At(row, c), after.At(row, c)) ? next_changed[c + 1] : c;
  }
  if (next_changed[1] > Columns) return 0;
  struct State {
    bool reached = false;
    std::size_t cost = 0;
    int column = 0;  // the cursor's; 0 unknown
  };
  // State 0 the entry; 2 (e - 1) + 1 + k: cells before column e covered,
  // ending in writes (k 0) or an erase (k 1).
  std::vector<State> states(1 + 2 * Columns);
  states[0] = {true, 0, column_at};
  auto relax = [&states](std::size_t index, std::size_t cost, int column) {
    if (!states[index].reached || cost < states[index].cost) states[index] = {true, cost, column};
  };
  auto glyph = [](const e2e::Cell& c) { return Utf8_Length(c.character); };
  auto repeat = [&](const e2e::Cell& c, int more) -> std::size_t {
    if (more <= 0) return 0;
    const std::size_t written = glyph(c) * static_cast<std::size_t>(more);
    return m.repeat ? std::min(written, Counted_Cost(more)) : written;
  };
  std::size_t best = 0;
  int best_index = -1;
  for (std::size_t index = 0; index < states.size(); ++index) {
    const State& s = states[index];
    if (!s.reached) continue;
    const int end = index == 0 ? 1 : static_cast<int>((index - 1) / 2) + 2;  // first uncovered
    const int start = next_changed[end];
    if (start > Columns) {
      if (best_index < 0 || s.cost < best) {
        best = s.cost;
        best_index = static_cast<int>(index);
      }
      continue;
    }
    Pen run_pen = index == 0 ? pen : Pen{true, after.At(row, end - 1)};
    std::size_t done = s.cost + Move_Cost(index == 0 ? row_at : row, s.column, row, start);
    int run_start = start;
    for (int c = start; c <= Columns; ++c) {
      const e2e::Cell& cell = after.At(row, c);
      if (c > start && !Same_Look(cell, after.At(row, c - 1))) {
        const e2e::Cell& last = after.At(row, c - 1);
        done += Pen_Cost(run_pen, last) + glyph(last) + repeat(last, c - run_start - 1);
        run_pen = {true, last};
        run_start = c;
      }
      if (next_changed[c] != c) continue;
      const std::size_t pen_cost = Pen_Cost(run_pen, cell);
      const std::size_t slot = 2 * static_cast<std::size_t>(c - 1) + 1;
      relax(slot, done + pen_cost + glyph(cell) + repeat(cell, c - run_start),
            c < Columns ? c + 1 : 0);
      if (m.erase && Erasable(cell)) {
        relax(slot + 1, done + pen_cost + Counted_Cost(c - run_start + 1), run_start);
      }
    }
  }
  const std::size_t last_end = static_cast<std::size_t>(best_index - 1) / 2 + 1;  // 1-based
  row_at = row;
  column_at = states[static_cast<std::size_t>(best_index)].column;
  pen = {true, after.At(row, static_cast<int>(last_end))};
  return best;
}

// The least bytes from the screen before to the screen after, from the pen
// the terminal had: each row as Least_Row; then the cursor, when it shows.
Change Least_Change(const Screen& before, const Screen& after, Pen& pen,
                    const Terminal_Model& m = Xterm_Model) {
  Change change;
  int row_at = before.cursor_row;
  int column_at = before.cursor_column;
  for (int row = 1; row <= Rows; ++row) {
    bool row_changed = false;
    for (int column = 1; column <= Columns; ++column) {
      if (Same_Look(before.At(row, column), after.At(row, column))) continue;
      row_changed = true;
      ++change.cells;
    }
    if (!row_changed) continue;
    ++change.rows;
    change.least += Least_Row(before, after, row, m, row_at, column_at, pen);
  }
  if (after.cursor_visible) {
    change.least += Move_Cost(row_at, column_at, after.cursor_row, after.cursor_column);
  }
  if (after.cursor_visible != before.cursor_visible) change.least += 6;  // ESC [ ? 2 5 h/l
  return change;
}

// The least bytes for a whole first screen, from a new terminal's blank
// screen (blank) in unknown colours: drawn on the blank screen, or where the terminal clears in
// colour, cleared (CSI 2 J) in the colours of the commonest blank and drawn on that.
Change Least_First_Screen(const Screen& blank, const Screen& after,
                          const Terminal_Model& m = Xterm_Model) {
  Pen pen;
  Change best = Least_Change(blank, after, pen, m);
  if (!m.clear) return best;
  std::vector<std::pair<int, const e2e::Cell*>> counts;
  for (const e2e::Cell& c : after.cells) {
    if (!Erasable(c)) continue;
    auto it = std::find_if(counts.begin(), counts.end(),
                           [&](const auto& e) { return Same_Pen(*e.second, c); });
    if (it == counts.end()) {
      counts.emplace_back(1, &c);
    } else {
      ++it->first;
    }
  }
  std::sort(counts.begin(), counts.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  for (std::size_t i = 0; i < counts.size() && i < 3; ++i) {
    Screen cleared = blank;
    for (e2e::Cell& c : cleared.cells) c = *counts[i].second;
    Pen clear_pen{true, *counts[i].second};
    Change change = Least_Change(cleared, after, clear_pen, m);
    change.least += Colour_Change_Cost(nullptr, *counts[i].second) + 4;  // and ESC [ 2 J
    if (change.least < best.least) best.least = change.least;
  }
  return best;
}

// ---------------------------------------------------------------------------
// Measured sessions.

struct Key_Result {
  std::size_t bytes = 0;   // read from the terminal
  std::size_t logged = 0;  // counted inside the programs
  int writes = 0;          // the program's own write calls
  int child_writes = 0;    // those of programs it started
  Change change;
};

struct Log_Entry {
  char kind = 0;
  long pid = 0;
  long value = 0;
  long long ns = 0;  // CLOCK_MONOTONIC, as steady_clock
};

// Reads the counter's lines from offset on, leaving a line still being
// written for the next reading.
std::vector<Log_Entry> Read_Log_File(const std::string& path, std::size_t& offset) {
  std::vector<Log_Entry> entries;
  std::ifstream in(path);
  if (!in) return entries;
  in.seekg(static_cast<std::streamoff>(offset));
  std::string line;
  while (std::getline(in, line)) {
    if (in.eof()) break;
    offset += line.size() + 1;
    std::istringstream fields(line);
    Log_Entry e;
    if (fields >> e.kind >> e.pid >> e.value >> e.ns) entries.push_back(e);
  }
  return entries;
}

// With --dump, every measured key's output goes to standard error, escaped.
bool dump_output = false;

void Dump(std::string_view key, const std::string& bytes) {
  std::string text;
  for (const char c : key) text += c == '\x1b' ? std::string("ESC") : std::string(1, c);
  text += " -> ";
  for (const char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if (u == 0x1b) {
      text += "\\e";
    } else if (u < 0x20 || u == 0x7f) {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02x", u);
      text += code;
    } else {
      text += c;
    }
  }
  std::fprintf(stderr, "%s\n\n", text.c_str());
}

class Measured_Session {
 public:
  struct Setup {
    std::string program;
    std::vector<std::string> arguments;
    std::string folder;
    std::string self;  // this benchmark, as the launcher
    std::string counter;
  };

  explicit Measured_Session(const Setup& setup) {
    static int serial = 0;
    const std::string stem =
        setup.folder + "/.bench-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
    log_path_ = stem + ".log";
    report_path_ = stem + ".rusage";
    e2e::Session_Options options;
    options.folder = setup.folder;
    options.program = setup.self;
    options.arguments = {"--launch", report_path_, setup.program};
    options.arguments.insert(options.arguments.end(), setup.arguments.begin(),
                             setup.arguments.end());
    options.environment.push_back("LD_PRELOAD=" + setup.counter);
    options.environment.push_back("VYX_WRITE_LOG=" + log_path_);
    session_ = std::make_unique<e2e::Pty_Session>(options);
  }

  ~Measured_Session() {
    session_.reset();
    std::error_code ignored;
    std::filesystem::remove(log_path_, ignored);
    std::filesystem::remove(report_path_, ignored);
  }

  e2e::Pty_Session& S() { return *session_; }

  // Lets the start-up finish and forgets its output.
  void Ready(int quiet_ms = 300) {
    session_->Settle(quiet_ms);
    Read_Log();
    session_->Clear_Output();
    pen_ = {};
  }

  Key_Result Key(std::string_view key, int quiet_ms = 150) {
    const Screen before = Snap(*session_);
    Read_Log();
    session_->Clear_Output();
    session_->Send(key);
    session_->Settle(quiet_ms, 10000);
    Key_Result result;
    result.bytes = session_->Output().size();
    std::string writes;
    for (const Log_Entry& e : Read_Log()) {
      if (e.kind != 'w') continue;
      writes += (e.pid == main_pid_ ? " " : " child:") + std::to_string(e.value);
      result.logged += static_cast<std::size_t>(e.value);
      if (e.pid == main_pid_) {
        ++result.writes;
      } else {
        ++result.child_writes;
      }
    }
    result.change = Least_Change(before, Snap(*session_), pen_);
    if (dump_output) {
      std::fprintf(stderr, "writes:%s; least %zu\n", writes.c_str(), result.change.least);
      Dump(key, session_->Output());
    }
    return result;
  }

  // Sends the keys that end the program; its exit code.
  std::optional<int> Finish(std::string_view quit_keys) {
    session_->Send(quit_keys);
    const std::optional<int> code = session_->Wait_Exit(10000);
    Read_Log();
    std::ifstream in(report_path_);
    long kib = 0;
    int status = 0;
    if (in >> kib >> status) peak_kib_ = kib;
    return code;
  }

  // The program's peak resident set from wait4 (with that of any program it
  // started and waited for), and each process's own from the counter.
  long Peak_Kib() const { return peak_kib_; }
  const std::map<long, long>& Own_Peaks() const { return own_peaks_; }
  long Main_Pid() const { return main_pid_; }

 private:
  std::vector<Log_Entry> Read_Log() {
    std::vector<Log_Entry> entries = Read_Log_File(log_path_, offset_);
    for (const Log_Entry& e : entries) {
      if (e.kind == 'w' && main_pid_ == 0) main_pid_ = e.pid;
      if (e.kind == 'w') writers_.insert(e.pid);
      if (e.kind == 'm' && writers_.count(e.pid) != 0) own_peaks_[e.pid] = e.value;
    }
    return entries;
  }

  std::unique_ptr<e2e::Pty_Session> session_;
  Pen pen_;  // the colours the least bytes so far leave the terminal in
  std::string log_path_;
  std::string report_path_;
  std::size_t offset_ = 0;
  long main_pid_ = 0;
  long peak_kib_ = 0;
  std::map<long, long> own_peaks_;  // of the processes that wrote to the terminal
  std::set<long> writers_;
};

// ---------------------------------------------------------------------------
// Results.

struct Run {
  std::string name;
  bool firstaid = true;
  std::vector<Key_Result> keys;
  std::string missing;  // why the run could not be made
};

struct Totals {
  std::size_t bytes = 0;
  std::size_t least = 0;
  int max_writes = 0;
  int max_child_writes = 0;
  double worst = 0;
  bool counts_agree = true;
};

Totals Sum(const Run& run) {
  Totals t;
  for (const Key_Result& k : run.keys) {
    t.bytes += k.bytes;
    t.least += k.change.least;
    t.max_writes = std::max(t.max_writes, k.writes);
    t.max_child_writes = std::max(t.max_child_writes, k.child_writes);
    if (k.change.least > 0) {
      t.worst =
          std::max(t.worst, static_cast<double>(k.bytes) / static_cast<double>(k.change.least));
    }
    if (k.logged != k.bytes) t.counts_agree = false;
  }
  return t;
}

double Per_Key(std::size_t total, const Run& run) {
  return run.keys.empty() ? 0 : static_cast<double>(total) / static_cast<double>(run.keys.size());
}

double Ratio(std::size_t a, std::size_t b) {
  return b == 0 ? 0 : static_cast<double>(a) / static_cast<double>(b);
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// What the process is doing, for a report of a program that stopped
// answering.
std::string Process_State(long pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(stat, text);
  std::ifstream wchan("/proc/" + std::to_string(pid) + "/wchan");
  std::string waiting;
  std::getline(wchan, waiting);
  if (text.empty()) return "process " + std::to_string(pid) + " is gone";
  const std::size_t close = text.rfind(')');
  const std::string state = close != std::string::npos ? text.substr(close + 2, 1) : "?";
  return "process " + std::to_string(pid) + " state " + state + ", waiting in " +
         (waiting.empty() ? "-" : waiting);
}

void Fail(const std::string& why) {
  std::fprintf(stderr, "vyx_bench: %s\n", why.c_str());
  std::exit(1);
}

// ---------------------------------------------------------------------------
// The household folder: a complete phone file, so the editor does not open.

void Write_Phone_File(const std::string& folder) {
  static constexpr const char* Entries[] = {
      "Ambulance         0005550100", "Poison Centre     0005550111",
      "Fire Brigade      0005550122", "Police            0005550133",
      "Family Doctor     0005550144", "Hospital          0005550155",
      "Neighbour         0005550166", "Work              0005550177",
      "School            0005550188", "Dentist           0005550199",
      "Pharmacy          0005550200", "Taxi              0005550211"};
  std::string record;
  for (int n = 1; n <= 21; ++n) {
    const std::size_t capacity = n <= 2 ? 37 : 33;
    const std::string text = n <= 12 ? Entries[n - 1] : "";
    record += static_cast<char>(text.size());
    record += text;
    record.append(capacity - text.size(), '\0');
  }
  if (record.size() != 722) Fail("the phone record is not 722 bytes");
  std::ofstream out(folder + "/Contacts.Dat", std::ios::binary);
  out << record;
  if (!out.flush()) Fail("cannot write Contacts.Dat in " + folder);
}

// ---------------------------------------------------------------------------
// The scripted runs.

struct Config {
  std::string firstaid;
  std::string calendar;
  std::string receipt;
  std::string floor;  // the one-write program
  std::string dialog;
  std::string whiptail;
  std::string self;
  std::string counter;
  int runs = 60;
};

constexpr std::string_view Main_Menu_Mark = "I  Quit/Return to DOS";

bool Changed(const Key_Result& k) {
  return k.change.cells > 0;
}

struct Firstaid_Results {
  std::vector<Run> runs;
  long peak_kib = 0;
  long child_peak_kib = 0;  // firstaid with Handbook.Com, from wait4
  long handbook_own_kib = 0;
  Screen main_screen;
};

Measured_Session::Setup Firstaid_Setup(const Config& config, const std::string& folder) {
  return {config.firstaid, {}, folder, config.self, config.counter};
}

void Firstaid_Runs(const Config& config, const std::string& folder, Firstaid_Results& out) {
  Run menu{"main menu: Down", true, {}, {}};
  Run page{"topic list: Down within the page", true, {}, {}};
  Run scroll{"topic list: Down past the bottom", true, {}, {}};
  Run paging{"procedure: PgDn", true, {}, {}};
  Run colours{"colour editor: Up (whole screen)", true, {}, {}};
  Run child{"main screen after a child (Esc)", true, {}, {}};
  {
    Measured_Session m(Firstaid_Setup(config, folder));
    if (!m.S().Wait_Text(13, 45, Main_Menu_Mark, 10000)) Fail("firstaid shows no main menu");
    m.Ready();
    out.main_screen = Snap(m.S());

    for (int i = 0; i < 8; ++i) menu.keys.push_back(m.Key(keys::Down));

    // The topic list: Down from line 1 through the page and beyond it.
    const Key_Result open = m.Key("A", 300);
    if (!Changed(open) || m.S().Screen_Contains(Main_Menu_Mark)) {
      page.missing = scroll.missing = paging.missing = "the topic list does not open yet";
      m.Ready();
    } else {
      for (int i = 0; i < 40; ++i) {
        const Key_Result k = m.Key(keys::Down);
        (k.change.rows <= 3 ? page : scroll).keys.push_back(k);
      }
      m.Key(keys::Home);
      const Key_Result procedure = m.Key(keys::Enter, 300);
      if (!Changed(procedure) || !m.S().Screen_Contains("Press <Enter> to return to Main Menu")) {
        paging.missing = "the procedure display does not open yet";
      } else {
        for (int i = 0; i < 30; ++i) {
          const Key_Result k = m.Key(keys::PgDn);
          if (!Changed(k)) break;
          paging.keys.push_back(k);
        }
      }
      // Back to the main menu, from the procedure or the list.
      for (int i = 0; i < 3 && !m.S().Screen_Contains(Main_Menu_Mark); ++i) {
        m.Key(keys::Enter, 300);
      }
      if (!m.S().Screen_Contains(Main_Menu_Mark)) {
        Fail("firstaid did not come back from the topics (" + Process_State(m.Main_Pid()) + ")");
      }
    }

    // The normal-screen colour editor: sixteen Ups take the colour round.
    m.Key("G", 300);
    if (!m.S().Screen_Contains("Colors for normal screens")) {
      colours.missing = "the colour configuration does not open yet";
      if (!m.S().Screen_Contains(Main_Menu_Mark)) m.Key(keys::Esc, 300);
    } else {
      m.Key("A", 300);
      if (!m.S().Screen_Contains("Press the arrow keys")) {
        colours.missing = "the normal-screen colour editor does not open yet";
      } else {
        for (int i = 0; i < 16; ++i) colours.keys.push_back(m.Key(keys::Up));
        m.Key(keys::Enter, 300);
      }
      m.Key("I", 300);  // "Quit - do not save changes"
    }
    if (!m.S().Wait_Text(13, 45, Main_Menu_Mark, 5000)) Fail("firstaid lost its main menu");
    m.Ready();
    if (m.Finish("I") != 0) Fail("firstaid did not end with 0");
    out.peak_kib = m.Peak_Kib();
  }
  {
    // A companion program, and the main screen drawn again after it.
    Measured_Session m(Firstaid_Setup(config, folder));
    if (!m.S().Wait_Text(13, 45, Main_Menu_Mark, 10000)) Fail("firstaid shows no main menu");
    m.Ready();
    const Key_Result start = m.Key("F", 500);
    if (!Changed(start) || m.S().Screen_Contains(Main_Menu_Mark)) {
      child.missing = "Handbook.Com does not start";
    } else {
      const Key_Result k = m.Key(keys::Esc, 500);
      if (!m.S().Screen_Contains(Main_Menu_Mark)) {
        child.missing = "Esc does not leave Handbook.Com";
        m.Key(keys::Esc, 500);
      } else {
        child.keys.push_back(k);
      }
    }
    if (!m.S().Wait_Text(13, 45, Main_Menu_Mark, 5000)) Fail("firstaid lost its main menu");
    m.Ready();
    if (m.Finish("I") != 0) Fail("firstaid did not end with 0 after the child");
    out.child_peak_kib = m.Peak_Kib();
    for (const auto& [pid, kib] : m.Own_Peaks()) {
      if (pid != m.Main_Pid()) out.handbook_own_kib = std::max(out.handbook_own_kib, kib);
    }
  }
  out.runs = {menu, page, scroll, paging, colours, child};
}

// dialog's menu of the same size: nine items with the main menu's texts.
std::vector<std::string> Dialog_Arguments() {
  std::string rule;
  for (int i = 0; i < 30; ++i) rule += "\u2500";
  return {"--title",
          "Main Menu",
          "--menu",
          "",
          "16",
          "41",
          "9",
          "A",
          "Index of Emergencies",
          "B",
          "Read Special Instructions",
          "C",
          "Help Screen",
          "D",
          rule,
          "E",
          "Change Emergency Phone Numbers",
          "F",
          "Read Documentation",
          "G",
          "Change Screen Colors",
          "H",
          "Other TVS programs",
          "I",
          "Quit/Return to DOS"};
}

// dialog switches the terminal to application cursor keys (as its terminfo
// entry asks), in which an xterm sends ESC O B and ESC O A for the arrows.
constexpr std::string_view Dialog_Down = "\x1bOB";
constexpr std::string_view Dialog_Up = "\x1bOA";

Run Dialog_Run(const Config& config, const std::string& folder, long& peak_kib) {
  Run run{"dialog --menu: Down", false, {}, {}};
  Measured_Session m({config.dialog, Dialog_Arguments(), folder, config.self, config.counter});
  if (!m.S().Wait_For([&] { return m.S().Screen_Contains("Quit/Return to DOS"); }, 10000)) {
    Fail("dialog shows no menu");
  }
  m.Ready();
  for (int i = 0; i < 8; ++i) run.keys.push_back(m.Key(Dialog_Down));
  m.Finish(keys::Enter);
  peak_kib = m.Peak_Kib();
  return run;
}

// ---------------------------------------------------------------------------
// Timing: the programs run as they are, without launcher or counter.

struct Timed_Program {
  std::string name;
  e2e::Session_Options options;
  std::string_view down_key;
  std::string_view up_key;
  std::string_view quit;
  Screen start;  // the complete screens after start-up and after Down
  Screen down;
  std::string start_bytes;  // everything written up to the complete first screen
  std::vector<double> starts;
  std::vector<double> responses;
  std::vector<double> loads;  // from the start to the program's first instruction
  std::vector<double> draws;  // from there to its last write of the first screen
};

Timed_Program Timed(const std::string& name, const std::string& program,
                    const std::vector<std::string>& arguments, const std::string& folder,
                    std::string_view down_key, std::string_view up_key, std::string_view quit) {
  Timed_Program t;
  t.name = name;
  t.options.program = program;
  t.options.arguments = arguments;
  t.options.folder = folder;
  t.down_key = down_key;
  t.up_key = up_key;
  t.quit = quit;
  return t;
}

void Quit(e2e::Pty_Session& s, const Timed_Program& t) {
  s.Settle(20);
  s.Send(t.quit);
  if (!s.Wait_Exit(10000)) Fail(t.name + " does not end");
}

// The complete screens, taken once: after start-up, after Down, after Up.
void Calibrate(Timed_Program& t) {
  e2e::Pty_Session s(t.options);
  s.Settle(500);
  t.start = Snap(s);
  t.start_bytes = s.Output();
  s.Send(t.down_key);
  s.Settle(300);
  t.down = Snap(s);
  s.Send(t.up_key);
  s.Settle(300);
  if (!Shows(s, t.start)) Fail(t.name + ": Up does not bring back the screen before Down");
  Quit(s, t);
}

// One start-up and a few keys, Down and Up in turn, the program as it is.
void Time_Once(Timed_Program& t) {
  const Clock::time_point t0 = Clock::now();
  e2e::Pty_Session s(t.options);
  if (!s.Wait_For([&] { return Shows(s, t.start); }, 10000)) Fail(t.name + " start-up timed out");
  t.starts.push_back(Ms(Clock::now() - t0));
  s.Settle(50);
  for (int i = 0; i < 3; ++i) {
    const Clock::time_point k0 = Clock::now();
    s.Send(t.down_key);
    if (!s.Wait_For([&] { return Shows(s, t.down); }, 5000)) Fail(t.name + ": Down timed out");
    t.responses.push_back(Ms(Clock::now() - k0));
    s.Send(t.up_key);
    if (!s.Wait_For([&] { return Shows(s, t.start); }, 5000)) Fail(t.name + ": Up timed out");
  }
  Quit(s, t);
}

// One start-up of the floor: a program that writes the same bytes as
// t's start-up in one write (and takes the terminal out of output
// processing first, as t does), against t's complete first screen.
void Time_Floor_Once(const Timed_Program& t, const std::string& floor, const std::string& bytes,
                     std::vector<double>& starts) {
  e2e::Session_Options options = t.options;
  options.program = floor;
  options.arguments = {bytes};
  const Clock::time_point t0 = Clock::now();
  e2e::Pty_Session s(options);
  if (!s.Wait_For([&] { return Shows(s, t.start); }, 10000)) Fail("the one-write floor timed out");
  starts.push_back(Ms(Clock::now() - t0));
  s.Send("x");
  if (!s.Wait_Exit(10000)) Fail("the one-write floor does not end");
}

// A program's first screen on a new terminal: the bytes written up to it,
// and the least that draw it and switch on the modes it is found in.
struct First_Screen {
  std::string name;
  bool ours = true;
  std::size_t bytes = 0;
  std::size_t least = 0;
};

First_Screen Measure_First_Screen(const std::string& name, bool ours,
                                  const e2e::Session_Options& options, std::string_view shows,
                                  const Screen& blank) {
  e2e::Pty_Session s(options);
  if (!s.Wait_For([&] { return s.Screen_Contains(shows); }, 10000)) {
    Fail(name + " shows no \"" + std::string(shows) + "\"");
  }
  s.Settle(500);
  // The modes the program is found in cost at least their switch: CSI ?1049h
  // for the alternate screen, one CSI ?100Nh for mouse reports, CSI 4 SP q
  // for an underline cursor.
  std::size_t modes = 0;
  if (s.Alternate_Screen()) modes += 8;
  if (s.Mouse_Mode() != 0) modes += 8;
  if (s.Cursor_Visible() && s.Cursor_Shape() == 2) modes += 5;
  First_Screen first{name, ours, s.Output().size(),
                     Least_First_Screen(blank, Snap(s)).least + modes};
  if (dump_output) Dump(name + " start", s.Output());
  return first;
}

// One start-up with the counter preloaded (holding its lines until the
// program ends), to split the time into loading and the program's own work.
void Profile_Once(Timed_Program& t, const std::string& counter) {
  const std::string log = t.options.folder + "/.bench-profile-" + std::to_string(::getpid());
  e2e::Session_Options options = t.options;
  options.environment.push_back("LD_PRELOAD=" + counter);
  options.environment.push_back("VYX_WRITE_LOG=" + log);
  options.environment.push_back("VYX_WRITE_LOG_AT_EXIT=1");
  auto ns = [](Clock::time_point p) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(p.time_since_epoch()).count();
  };
  const Clock::time_point t0 = Clock::now();
  Clock::time_point done;
  {
    e2e::Pty_Session s(options);
    if (!s.Wait_For([&] { return Shows(s, t.start); }, 10000)) Fail(t.name + " start-up timed out");
    done = Clock::now();
    Quit(s, t);
  }
  std::size_t offset = 0;
  long long started = 0;
  long long last_write = 0;
  for (const Log_Entry& e : Read_Log_File(log, offset)) {
    if (e.kind == 's' && started == 0) started = e.ns;
    if (e.kind == 'w' && e.ns <= ns(done)) last_write = e.ns;
  }
  if (started > 0 && last_write >= started) {
    t.loads.push_back(static_cast<double>(started - ns(t0)) / 1e6);
    t.draws.push_back(static_cast<double>(last_write - started) / 1e6);
  }
  std::error_code ignored;
  std::filesystem::remove(log, ignored);
}

// ---------------------------------------------------------------------------
// The table.

std::string Fixed(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

struct Verdicts {
  bool all = true;
  std::string Mark(bool met) {
    all = all && met;
    return met ? "ok" : "MISSED";
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--launch") == 0) return Launch(argc, argv);

  Config config;
  config.firstaid = VYX_BENCH_FIRSTAID;
  config.calendar = VYX_BENCH_CALENDAR;
  config.receipt = VYX_BENCH_RECEIPT;
  config.floor = VYX_BENCH_FLOOR;
  config.dialog = "/usr/bin/dialog";
  config.whiptail = "/usr/bin/whiptail";
  config.counter = VYX_BENCH_COUNTER;
  config.self = std::filesystem::canonical("/proc/self/exe").string();
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--runs" && i + 1 < argc) {
      config.runs = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--firstaid" && i + 1 < argc) {
      config.firstaid = argv[++i];
    } else if (a == "--calendar" && i + 1 < argc) {
      config.calendar = argv[++i];
    } else if (a == "--receipt" && i + 1 < argc) {
      config.receipt = argv[++i];
    } else if (a == "--dump") {
      dump_output = true;
    } else if (a == "--dialog" && i + 1 < argc) {
      config.dialog = argv[++i];
    } else {
      std::fprintf(
          stderr,
          "usage: vyx_bench [--runs N] [--firstaid PATH] [--calendar PATH] [--receipt PATH]\n"
          "                 [--dialog PATH] [--dump]\n");
      return 1;
    }
  }
  // The programs run in a folder of their own: their paths must not be
  // relative to this one.
  for (std::string* path : {&config.firstaid, &config.calendar, &config.receipt, &config.floor,
                            &config.dialog, &config.whiptail, &config.counter}) {
    if (::access(path->c_str(), R_OK) != 0) Fail(*path + " is not there");
    *path = std::filesystem::absolute(*path).string();
  }

  const test_support::Temporary_Folder temporary("vyx-bench");
  const std::string folder = temporary.Text();
  Write_Phone_File(folder);

  Firstaid_Results firstaid;
  Firstaid_Runs(config, folder, firstaid);
  long dialog_kib = 0;
  const Run dialog = Dialog_Run(config, folder, dialog_kib);

  // Timings of the two programs, taken in turn in this same run.
  Timed_Program fa_time = Timed("firstaid", config.firstaid, {}, folder, keys::Down, keys::Up, "I");
  Timed_Program dialog_time = Timed("dialog", config.dialog, Dialog_Arguments(), folder,
                                    Dialog_Down, Dialog_Up, keys::Enter);
  Calibrate(fa_time);
  Calibrate(dialog_time);
  // The floor's file is kept out of the programs' folder: a folder changed
  // moments before would not have its listing kept, and firstaid would
  // start slower than it does in a household folder left alone.
  const test_support::Temporary_Folder floor_folder("vyx-bench-floor");
  const std::string first_bytes = floor_folder.Text() + "/first-screen";
  {
    std::ofstream out(first_bytes, std::ios::binary);
    out << fa_time.start_bytes;
    if (!out.flush()) Fail("cannot write " + first_bytes);
  }
  std::vector<double> floor_starts;
  for (int run = 0; run < config.runs; ++run) {
    Time_Once(fa_time);
    Time_Floor_Once(fa_time, config.floor, first_bytes, floor_starts);
    Time_Once(dialog_time);
  }
  for (int run = 0; run < std::max(3, config.runs / 3); ++run) {
    Profile_Once(fa_time, config.counter);
    Profile_Once(dialog_time, config.counter);
  }

  // First screens, each on a new terminal, against the least that draws
  // them from the new terminal's blank screen.
  Screen blank;
  {
    const std::string nothing = folder + "/.bench-nothing";
    std::ofstream(nothing, std::ios::binary).flush();
    e2e::Session_Options options;
    options.program = config.floor;
    options.arguments = {nothing};
    options.folder = folder;
    e2e::Pty_Session s(options);
    s.Settle(100);
    blank = Snap(s);
    s.Send("x");
    s.Wait_Exit(5000);
    std::filesystem::remove(nothing);
  }
  std::vector<First_Screen> firsts;
  {
    e2e::Session_Options options;
    options.folder = folder;
    options.program = config.firstaid;
    firsts.push_back(Measure_First_Screen("firstaid", true, options, "Quit/Return to DOS", blank));
    options.program = config.calendar;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    firsts.push_back(Measure_First_Screen("calendar", true, options,
                                          std::to_string(local.tm_year + 1900), blank));
    // receipt asks for its printer first: a private spooler with one queue.
    receipt_test::Private_Spooler spooler;
    std::string error;
    const std::string why = receipt_test::Private_Spooler::Unavailable_Reason();
    if (why.empty() && spooler.Start(error) && spooler.Add_Raw_Queue("receipts", true, error)) {
      e2e::Session_Options with_spooler = options;
      with_spooler.program = config.receipt;
      for (const auto& [name, value] : spooler.Client_Environment()) {
        if (!value.empty()) with_spooler.environment.push_back(name + "=" + value);
      }
      firsts.push_back(
          Measure_First_Screen("receipt", true, with_spooler, "turn on your printer", blank));
    } else {
      std::fprintf(stderr, "vyx_bench: receipt not measured: %s%s\n", why.c_str(), error.c_str());
    }
    options.program = config.whiptail;
    options.arguments = Dialog_Arguments();
    firsts.push_back(
        Measure_First_Screen("whiptail --menu", false, options, "Quit/Return to DOS", blank));
    options.program = config.dialog;
    firsts.push_back(
        Measure_First_Screen("dialog --menu", false, options, "Quit/Return to DOS", blank));
  }

  Verdicts verdict;
  std::printf(
      "Output per key (bytes to the terminal; least: the shortest encoding of the change\n"
      "with cursor moves, rewritten gaps, colour deltas from the terminal's colours, and\n"
      "the terminal's erase and repeat; see bench/README.md)\n\n");
  std::printf("%-34s %4s %7s %10s %10s %6s %6s  %s\n", "run", "keys", "writes", "bytes/key",
              "least/key", "ratio", "worst", "goal");
  bool counts_agree = true;
  const Totals dialog_totals = Sum(dialog);
  const Totals menu_totals = Sum(firstaid.runs[0]);
  std::vector<Run> all = firstaid.runs;
  all.push_back(dialog);
  for (const Run& run : all) {
    if (!run.missing.empty() || run.keys.empty()) {
      std::printf("%-34s  (not measured: %s)\n", run.name.c_str(),
                  run.missing.empty() ? "no keys" : run.missing.c_str());
      if (run.firstaid) verdict.all = false;
      continue;
    }
    const Totals t = Sum(run);
    counts_agree = counts_agree && t.counts_agree;
    const double ratio = Ratio(t.bytes, t.least);
    // Output that the counter did not see (a program it cannot be preloaded
    // into) leaves the write calls unknown.
    std::string writes = t.counts_agree ? std::to_string(t.max_writes) : "?";
    if (t.counts_agree && t.max_child_writes > 0) {
      writes += "+" + std::to_string(t.max_child_writes) + "c";
    }
    std::string goal = "-";
    if (run.firstaid) {
      goal = "writes " + verdict.Mark(t.counts_agree && t.max_writes <= 1) + ", worst " +
             verdict.Mark(t.worst <= 1.05);
    }
    std::printf("%-34s %4zu %7s %10s %10s %6s %6s  %s\n", run.name.c_str(), run.keys.size(),
                writes.c_str(), Fixed(Per_Key(t.bytes, run), 1).c_str(),
                Fixed(Per_Key(t.least, run), 1).c_str(), Fixed(ratio, 2).c_str(),
                Fixed(t.worst, 2).c_str(), goal.c_str());
  }
  const double menu_vs_dialog = Ratio(menu_totals.bytes * dialog.keys.size(),
                                      dialog_totals.bytes * firstaid.runs[0].keys.size());
  std::printf("\nmain menu Down against dialog's: %s of its bytes per key  goal <= 0.50: %s\n",
              Fixed(menu_vs_dialog, 2).c_str(), verdict.Mark(menu_vs_dialog <= 0.5).c_str());
  std::printf(
      "writes: the program's largest number of write calls for one key; \"+Nc\": and\n"
      "its child's. worst: the largest ratio of a single key (goal <= 1.05).\n");
  if (!counts_agree) {
    std::printf(
        "note: the bytes counted inside the programs differ from those read on the\n"
        "terminal for some key; some output escaped the counter.\n");
  }

  std::printf("\nFirst screens (bytes from the start to the complete first screen)\n\n");
  std::printf("%-34s %10s %10s %6s  %s\n", "program", "bytes", "least", "ratio", "goal");
  for (const First_Screen& f : firsts) {
    const double ratio = Ratio(f.bytes, f.least);
    const std::string goal = f.ours ? "<= 1.10: " + verdict.Mark(ratio <= 1.10) : "-";
    std::printf("%-34s %10zu %10zu %6s  %s\n", f.name.c_str(), f.bytes, f.least,
                Fixed(ratio, 2).c_str(), goal.c_str());
  }

  std::printf("\nResponse (median of %d start-ups, %d keys)   firstaid     dialog   ratio  goal\n",
              config.runs, 3 * config.runs);
  std::printf("(the split into loading and own work from %zu runs with the counter preloaded)\n",
              fa_time.loads.size());
  auto line = [&](const char* what, const std::vector<double>& ours,
                  const std::vector<double>& theirs, int decimals) {
    const double a = Median(ours);
    const double b = Median(theirs);
    std::printf("%-42s %8s ms %7s ms %6s", what, Fixed(a, decimals).c_str(),
                Fixed(b, decimals).c_str(), Fixed(b > 0 ? a / b : 0, 2).c_str());
    return b > 0 ? a / b : 0;
  };
  const double start_ratio =
      line("start to the complete first screen", fa_time.starts, dialog_time.starts, 2);
  std::printf("  faster: %s\n", verdict.Mark(start_ratio < 1).c_str());
  const double floor_ratio = Median(fa_time.starts) / std::max(1e-9, Median(floor_starts));
  std::printf("%-42s %8s ms %10s %6s  <= 1.30: %s\n", "  one-write floor, the same bytes",
              Fixed(Median(floor_starts), 2).c_str(), "", Fixed(floor_ratio, 2).c_str(),
              verdict.Mark(floor_ratio <= 1.30).c_str());
  line("  of which: exec and loading (counted)", fa_time.loads, dialog_time.loads, 2);
  std::printf("\n");
  line("  of which: own work to the last write", fa_time.draws, dialog_time.draws, 2);
  std::printf("\n");
  line("Down to the complete next screen", fa_time.responses, dialog_time.responses, 3);
  std::printf("\n");

  const double fa_mib = static_cast<double>(firstaid.peak_kib) / 1024.0;
  std::printf("\nPeak memory (maximum resident set, wait4)\n");
  std::printf("%-42s %8s MiB  goal < 8 MiB: %s\n", "firstaid, scripted runs",
              Fixed(fa_mib, 2).c_str(), verdict.Mark(fa_mib < 8.0).c_str());
  std::printf("%-42s %8s MiB  (Handbook.Com alone %s MiB)\n", "firstaid with Handbook.Com",
              Fixed(static_cast<double>(firstaid.child_peak_kib) / 1024.0, 2).c_str(),
              Fixed(static_cast<double>(firstaid.handbook_own_kib) / 1024.0, 2).c_str());
  std::printf("%-42s %8s MiB\n", "dialog --menu",
              Fixed(static_cast<double>(dialog_kib) / 1024.0, 2).c_str());
  std::printf("\n%s\n", verdict.all ? "All goals met." : "Some goals MISSED.");
  return verdict.all ? 0 : 2;
}
