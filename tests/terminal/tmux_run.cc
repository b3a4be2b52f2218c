#include "terminal/tmux_run.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <thread>

#include <unistd.h>

#include "e2e/program_run.h"
#include "support/process_state.h"

namespace balvore::test {
namespace {

namespace fs = std::filesystem;

constexpr char kSession[] = "balvore";
// No wait of these tests takes longer, even on a slow sanitizer build.
constexpr auto kPatience = std::chrono::seconds(60);
constexpr auto kPoll = std::chrono::milliseconds(10);

// The pane runs the program behind this wrapper. Once the program has ended,
// the wrapper sets the pane title, which changes neither a cell nor the
// cursor; tmux handles the pane's output in order, so when the title shows,
// the whole screen has arrived. Then it waits for a line of input and exits
// with the program's exit code, so the pane dies with that status.
constexpr char kWrapper[] =
    "\"$@\"; rc=$?; printf '\\033]2;ended %d\\033\\\\' \"$rc\"; "
    "read -r _; exit \"$rc\"";
// For a slow first frame the wrapper first turns echo off, says so in the
// pane title and waits for a line, which is typed after Ctrl-S has stopped
// the output. Keys typed before stty has turned echo off would be echoed
// when the output starts again, anywhere amid the program's frames.
constexpr char kWaitingWrapper[] =
    "stty ixon -echo; printf '\\033]2;waiting\\033\\\\'; read -r _; "
    "stty echo; "
    "\"$@\"; rc=$?; printf '\\033]2;ended %d\\033\\\\' \"$rc\"; "
    "read -r _; exit \"$rc\"";

class TmuxServer {
 public:
  TmuxServer(fs::path tmux, const fs::path& socket_directory)
      : tmux_(std::move(tmux)), socket_(socket_directory / "tmux.sock") {}
  ~TmuxServer() { Tmux({"kill-server"}, /*check=*/false); }
  TmuxServer(const TmuxServer&) = delete;
  TmuxServer& operator=(const TmuxServer&) = delete;

  std::string Tmux(const std::vector<std::string>& command, bool check = true) {
    std::vector<std::string> arguments = {"-S", socket_.string(), "-f",
                                          "/dev/null"};
    arguments.insert(arguments.end(), command.begin(), command.end());
    const ProgramResult result =
        RunProgram(tmux_, arguments, socket_.parent_path());
    if (check && result.exit_code != 0) {
      throw std::runtime_error("tmux " + command.front() +
                               " failed: " + result.output);
    }
    return result.output;
  }

  // The value of a format such as #{cursor_x} for the pane, without the
  // line end.
  std::string Format(const std::string& format) {
    std::string value = Tmux({"display-message", "-p", "-t", kSession, format});
    if (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }

 private:
  fs::path tmux_;
  fs::path socket_;
};

// Polls `done` until it holds; a timeout shows the pane as it stands.
void WaitUntil(TmuxServer& server, const std::function<bool()>& done,
               const std::string& what) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) {
      throw std::runtime_error(
          "timed out waiting for " + what + "; the pane shows:\n" +
          server.Tmux({"capture-pane", "-p", "-t", kSession}, false));
    }
    std::this_thread::sleep_for(kPoll);
  }
}

// tmux 3.3 now and then misses the signal that the pane's process has
// ended: the pane is dead, but the process stays a zombie and the exit
// status is never recorded. Any later child of the server that ends makes
// it collect every ended child, so a dead pane without a status gets a
// short background job to set that off.
void CollectMissedExit(TmuxServer& server) {
  if (server.Format("#{pane_dead}") == "1") {
    server.Tmux({"run-shell", "-b", "true"});
  }
}

// A pane of the setup's size without a status line, kept after its process
// has ended.
void StartSession(TmuxServer& server, const fs::path& program,
                  const std::vector<std::string>& arguments,
                  const fs::path& directory, const TerminalSetup& setup) {
  // Laid out by hand, the words grouped by tmux command and option.
  // clang-format off
  std::vector<std::string> start = {
      "start-server", ";", "set-option", "-g", "remain-on-exit", "on", ";",
      "set-option", "-g", "status", "off", ";",
      "new-session", "-d", "-s", kSession,
      "-x", std::to_string(setup.columns), "-y", std::to_string(setup.rows),
      "-c", directory.string(), "sh", "-c",
      setup.slow_first_frame ? kWaitingWrapper : kWrapper, "wrapper"};
  // clang-format on
  if (!setup.environment.empty()) {
    start.push_back("env");
    start.insert(start.end(), setup.environment.begin(),
                 setup.environment.end());
  }
  start.push_back(program.string());
  start.insert(start.end(), arguments.begin(), arguments.end());
  server.Tmux(start);
  if (setup.slow_first_frame) {
    WaitUntil(
        server, [&] { return server.Format("#{pane_title}") == "waiting"; },
        "the wrapper to wait with echo off");
    server.Tmux({"send-keys", "-t", kSession, "C-s", "Enter"});
    // The output starts again once the program waits in its first write.
    const pid_t wrapper = std::stoi(server.Format("#{pane_pid}"));
    const std::string name = program.filename().string();
    WaitUntil(
        server,
        [&] {
          const std::optional<pid_t> child = ChildNamed(wrapper, name);
          return child && WaitsInOutputWrite(*child);
        },
        "the program to wait on the stopped output");
    server.Tmux({"send-keys", "-t", kSession, "C-q"});
  }
}

// Lets the wrapper exit and returns the exit status tmux records for the
// pane.
int EndPane(TmuxServer& server) {
  server.Tmux({"send-keys", "-t", kSession, "Enter"});
  std::string status;
  WaitUntil(
      server,
      [&] {
        status = server.Format("#{pane_dead_status}");
        if (status.empty()) CollectMissedExit(server);
        return !status.empty();
      },
      "the pane's exit status");
  return std::stoi(status);
}

// The lines of a capture with its history, up to the "Pane is dead" line
// that tmux writes on the row below the last one, scrolling the screen up by
// one row.
std::vector<std::string> LinesBeforeDeathLine(const std::string& capture) {
  std::vector<std::string> lines;
  std::istringstream in(capture);
  for (std::string line; std::getline(in, line);) {
    if (line.find("Pane is dead") != std::string::npos) return lines;
    lines.push_back(line);
  }
  throw std::runtime_error("no \"Pane is dead\" line in the pane");
}

// The screen as the program left it: the `rows` rows before that line.
std::vector<CapturedRow> ScreenBeforeDeathLine(const std::string& capture,
                                               int rows) {
  const std::vector<std::string> lines = LinesBeforeDeathLine(capture);
  if (lines.size() < static_cast<size_t>(rows)) {
    throw std::runtime_error("no screen above the \"Pane is dead\" line");
  }
  std::string screen;
  for (size_t i = lines.size() - static_cast<size_t>(rows); i < lines.size();
       ++i) {
    screen += lines[i] + "\n";
  }
  return ParseCapture(screen);
}

}  // namespace

std::optional<fs::path> FindTmux() {
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "";
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    const fs::path candidate = fs::path(rest.substr(0, colon)) / "tmux";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

TerminalRun RunInTerminal(const fs::path& tmux, const fs::path& program,
                          const std::vector<std::string>& arguments,
                          const fs::path& directory,
                          const fs::path& socket_directory,
                          const TerminalSetup& setup) {
  TmuxServer server(tmux, socket_directory);
  StartSession(server, program, arguments, directory, setup);
  WaitUntil(
      server,
      [&] { return server.Format("#{pane_title}").starts_with("ended "); },
      "the program to end");

  // The cursor is read while the wrapper waits; the "Pane is dead" line
  // moves it.
  TerminalRun run;
  std::istringstream(server.Format("#{cursor_x} #{cursor_y}")) >>
      run.cursor_column >> run.cursor_row;
  ++run.cursor_column;
  ++run.cursor_row;

  run.exit_code = EndPane(server);
  run.rows = ScreenBeforeDeathLine(
      server.Tmux({"capture-pane", "-p", "-e", "-S", "-", "-t", kSession}),
      setup.rows);
  run.lines = LinesBeforeDeathLine(
      server.Tmux({"capture-pane", "-p", "-J", "-S", "-", "-t", kSession}));
  while (!run.lines.empty() &&
         run.lines.back().find_first_not_of(' ') == std::string::npos) {
    run.lines.pop_back();
  }
  return run;
}

}  // namespace balvore::test
