/*
 * Turns the arguments of balvore-inspect into one command run and an exit code. Inspect registers
 * the commands with CLI11, bound by reference to the fields of one CommandLine, and Parse lets
 * CLI11 fill those fields. The callback of the command given settles its options and stores a
 * closure in `command`, without running it. RunCommand then calls the closure and turns an
 * InspectError or exhausted memory into a message and an exit code. The CommandLine has to outlive
 * both steps, since the closures refer to its fields.
 */
#include "inspect/inspect.h"

#include <algorithm>
#include <functional>
#include <new>
#include <optional>
#include <sstream>
#include <vector>

#include <CLI/CLI.hpp>

#include "common/version.h"
#include "inspect/check_command.h"
#include "inspect/compare_command.h"
#include "inspect/inspect_error.h"
#include "inspect/list_command.h"
#include "inspect/preview_command.h"
#include "inspect/undo_command.h"
#include "inspect/value_names.h"
#include "inspect/verify_command.h"
#include "inspect/warning_codes.h"

namespace balvore::inspect {
namespace {

constexpr const char* kDescription =
    "Shows how balvore reads BALVORE.CFG, what a run would do and what the "
    "files of a migration hold, changing no file. Only undo writes: it puts "
    "the files from before the migration back (and preview --write, into a "
    "new directory of its own).";

// Exit codes, for the help text of every command.
constexpr const char* kExitCodes =
    "Exit codes: 0 nothing to report; 1 findings (a warning, a run that would "
    "not end with 0, a difference); 2 wrong usage; 3 a file that cannot be "
    "read or is not of the kind given, or memory ran out.";

// Shows the pattern the other Add functions follow. CLI11 writes the values into `options` during
// the parse, and the callback stores a closure that refers to `options` and `output`. Both belong
// to the caller and must stay in place until the closure has run, long after this function has
// returned.
void AddCheck(CLI::App& app, CheckOptions& options,
              std::function<int()>& command, Output& output) {
  CLI::App* check = app.add_subcommand(
      "check",
      "Show how balvore reads BALVORE.CFG, the settings it ends with, "
      "and its traps");
  check->add_option(
      "--config", options.config,
      "The settings file (default BALVORE.CFG in the current "
      "directory); its paths are read from the current directory");
  check->add_option("--argument", options.argument,
                    "The command-line argument balvore is given (default "
                    "BALVORE.CFG, which --config stands in for)");
  check->add_flag("--json", options.json, "One JSON document");
  check->add_flag("--show-secrets", options.show_secrets,
                  "Show passwords as they are (else masked as ******)");
  check->footer(WarningCodesHelp() + "\n" + kExitCodes);
  // Running CheckCommand here would put it inside app.parse, where Parse catches only parse
  // errors; storing it leaves its failures to RunCommand.
  check->callback(
      [&] { command = [&] { return CheckCommand(options, output); }; });
}

void AddPreview(CLI::App& app, PreviewOptions& options,
                std::function<int()>& command, Output& output) {
  CLI::App* preview = app.add_subcommand(
      "preview",
      "Show what a run of balvore would do, without writing anything");
  preview->add_option(
      "--config", options.config,
      "The settings file (default BALVORE.CFG in the current "
      "directory); its paths are read from the current directory");
  preview->add_option("--argument", options.argument,
                      "The command-line argument balvore is given (default "
                      "BALVORE.CFG, which --config stands in for)");
  CLI::Option* json_flag =
      preview->add_flag("--json", options.json, "One JSON document");
  // Giving --csv together with --json is a parse error, so it ends as wrong usage before
  // PreviewCommand is called.
  preview
      ->add_flag("--csv", options.csv,
                 "One CSV row per IMAIL area, with the fields of its record")
      ->excludes(json_flag);
  preview->add_option("--area", options.area,
                      "Show only the IMAIL areas of this name, each with every "
                      "field of the record it gets");
  preview->add_flag("--show-secrets", options.show_secrets,
                    "Show passwords as they are (else masked as ******)");
  preview
      ->add_option("--write", options.write,
                   "Also write the files the run would leave for CONCORD "
                   "(MAREAS.DAT, with IMPORTAKA CONFIG.DAT) into this "
                   "directory, which must be new or empty; nothing else is "
                   "written")
      ->type_name("DIR");
  // --write can fail in ways the shared text does not mention, so this help adds them to exit code
  // 3.
  preview->footer(std::string(kExitCodes) +
                  " With --write, 3 also when DIR is not new or empty, or the "
                  "files cannot be written there.");
  preview->callback(
      [&] { command = [&] { return PreviewCommand(options, output); }; });
}

// The type, the layout and the two format flags go to variables of their own, because ListOptions
// holds them in another form. The callback translates them once the parse has filled them in.
void AddList(CLI::App& app, ListOptions& options, std::string& type,
             std::string& layout, bool& json, bool& csv,
             std::function<int()>& command, Output& output) {
  CLI::App* list = app.add_subcommand(
      "list",
      "Decode IMAIL.CF, IMAIL.AR, MAREAS.* or CONFIG.* and show every record");
  list->add_option("FILE", options.files, "Files to decode")->required();
  CLI::Option* json_flag = list->add_flag("--json", json, "One JSON document");
  list->add_flag("--csv", csv, "One CSV row per record")->excludes(json_flag);
  list->add_flag(
      "--show-secrets", options.show_secrets,
      "Show a MAREAS record's Password as it is (else masked as ******)");
  // The check refuses a name outside kFileKindNames during the parse, so the callback has only
  // listed names to translate. The help and the check draw on the same table.
  list->add_option("--type", type,
                   "The kind of every FILE, instead of its name")
      ->check(CLI::IsMember(NamesIn(kFileKindNames)));
  list->add_option("--layout", layout,
                   "MAREAS record layout, instead of the one the size tells")
      ->check(CLI::IsMember(NamesIn(kLayoutNames)));
  list->footer(kExitCodes);
  list->callback([&] {
    // The two flags exclude each other, so the order of the tests decides nothing: --csv alone
    // gives kCsv, and neither flag gives kTable.
    options.format = json  ? ListFormat::kJson
                     : csv ? ListFormat::kCsv
                           : ListFormat::kTable;
    // An empty string means the option was not given; the kind and the layout then keep the
    // defaults of ListOptions.
    if (!type.empty()) options.kind = FileKindFromName(type);
    if (!layout.empty()) options.layout = LayoutFromName(layout);
    command = [&] { return ListCommand(options, output); };
  });
}

// One type and one layout serve both files, so the command line has no way to give OLD and NEW
// different ones.
void AddCompare(CLI::App& app, CompareOptions& options, std::string& layout,
                std::string& type, std::function<int()>& command,
                Output& output) {
  CLI::App* compare = app.add_subcommand(
      "compare",
      "Compare two MAREAS files area by area (for example MAREAS.BAK and "
      "MAREAS.DAT), or two CONFIG files address by address");
  compare->add_option("OLD", options.old_file, "The file before")->required();
  compare->add_option("NEW", options.new_file, "The file after")->required();
  compare->add_flag("--json", options.json, "One JSON document");
  compare->add_flag("--show-secrets", options.show_secrets,
                    "Show a changed Password as it is (else masked as ******)");
  // Narrower than the check in AddList, which takes every name in kFileKindNames: only these two
  // kinds can be compared.
  compare
      ->add_option("--type", type,
                   "The kind of both files, instead of their names")
      ->check(CLI::IsMember({"mareas", "config"}));
  compare
      ->add_option("--layout", layout,
                   "MAREAS record layout of both files, instead of the one "
                   "each size tells")
      ->check(CLI::IsMember(NamesIn(kLayoutNames)));
  compare->footer(kExitCodes);
  compare->callback([&] {
    // As for list, an option that was not given leaves its field in CompareOptions untouched.
    if (!layout.empty()) options.layout = LayoutFromName(layout);
    if (!type.empty()) options.kind = FileKindFromName(type);
    command = [&] { return CompareCommand(options, output); };
  });
}

// The commands, for a message about a word that is none of them.
std::string CommandNames(const CLI::App& app) {
  std::string names;
  // The filter matters: without one, CLI11 returns the commands found on the command line, not all
  // those registered.
  const auto commands =
      app.get_subcommands([](const CLI::App*) { return true; });
  for (size_t i = 0; i < commands.size(); ++i) {
    // The last name is joined with "and", the others with commas. With the commands of Inspect
    // this gives "check, preview, list, compare, undo and verify", in the order they were added.
    if (i > 0) names += i + 1 == commands.size() ? " and " : ", ";
    names += commands[i]->get_name();
  }
  return names;
}

// A command line that CLI11 took, or took as a request for help or the
// version, although some of its words were not expected: wrong usage, with
// a message. A word where the command should stand is an unknown command.
std::optional<std::string> UnexpectedWords(const CLI::App& app,
                                           const CLI::ParseError& error) {
  // The argument true collects leftover words from the subcommands as well, so a stray word after
  // a command is found too.
  const std::vector<std::string> left = app.remaining(true);
  if (left.empty()) return std::nullopt;
  // Called without a filter, this lists the commands that were parsed; an empty list means that no
  // command was recognised.
  const bool no_command = app.get_subcommands().empty();
  // Options are skipped in search of the mistaken command: from "--fast chekc" the message names
  // chekc. When only options are left over, the unknown-command message does not apply.
  const auto word =
      std::find_if(left.begin(), left.end(),
                   [](const std::string& w) { return !w.starts_with("-"); });
  if (no_command && word != left.end()) {
    return "unknown command " + *word + "; the commands are " +
           CommandNames(app) + "\nRun with --help for more information.";
  }
  // Any other parse error already says what was wrong.
  if (error.get_exit_code() != 0) return std::nullopt;
  std::string words;
  for (const std::string& w : left) words += " " + w;
  return "not expected:" + words + "\nRun with --help for more information.";
}

// When undo refuses, and its exit codes.
constexpr const char* kUndoFooter =
    "undo refuses, changing nothing, when a file to put back is missing or "
    "is no file a run could have left, or when CONFIG.DAT or MAREAS.DAT is "
    "not what a run makes of it with the current BALVORE.CFG and IMAIL's "
    "files (unless --force).\n"
    "Exit codes: 0 done, or nothing left to do (with --dry-run: undo would "
    "go ahead); 1 refused, nothing changed; 2 wrong usage; 3 a file that "
    "cannot be read or written, a directory another run of balvore is busy "
    "in, or memory ran out.";

// `from` stays text until the callback, like the type and layout of list, because UndoOptions
// holds an UndoSource.
void AddUndo(CLI::App& app, UndoOptions& options, std::string& from,
             std::function<int()>& command, Output& output) {
  CLI::App* undo = app.add_subcommand(
      "undo",
      "Put CONFIG.ORG and MAREAS.ORG (or the .BAK files) back as "
      "CONFIG.DAT and MAREAS.DAT, keeping the files they replace as "
      ".BAK files; the one command that writes");
  undo->add_option("--config", options.config,
                   "The settings file (default BALVORE.CFG in the current "
                   "directory); its paths are read from the current directory");
  undo->add_option("--from", from,
                   "What to put back: org, the files from before the first "
                   "run (the default), or bak, the .BAK files, from before the "
                   "last run that changed each")
      ->check(CLI::IsMember({"org", "bak"}));
  undo->add_flag("--dry-run", options.dry_run,
                 "Say what undo would do, and change nothing");
  undo->add_flag("--force", options.force,
                 "Put a file back also when CONFIG.DAT or MAREAS.DAT is not "
                 "what a run wrote (changed since, or the settings or IMAIL's "
                 "files were)");
  undo->footer(kUndoFooter);
  undo->callback([&] {
    // Only "bak" changes the source. Both "org" and a missing --from leave the default of
    // UndoOptions, so that default has to agree with the help text above.
    if (from == "bak") options.from = UndoSource::kBackup;
    command = [&] { return UndoCommand(options, output); };
  });
}

// What verify holds a run to, and its exit codes.
constexpr const char* kVerifyFooter =
    "Make the plan before the run, in the directory that holds BALVORE.CFG: "
    "balvore-inspect preview --json > plan.json; after the run, verify there.\n"
    "Exit codes: 0 everything agrees with the plan; 1 a difference, each named "
    "(or the plan was made on other files than the run used, or before no run "
    "at all); 2 wrong usage; 3 the plan or a file that cannot be read, or a "
    "file that is no plan.";

// The plan is a required positional argument, so verify without one is wrong usage and
// VerifyCommand is not called.
void AddVerify(CLI::App& app, VerifyOptions& options,
               std::function<int()>& command, Output& output) {
  CLI::App* verify = app.add_subcommand(
      "verify",
      "Check after a run that MAREAS.DAT (and with IMPORTAKA "
      "CONFIG.DAT) hold what the plan of preview --json said, and "
      "that the run read the files the plan was made on");
  verify
      ->add_option("PLAN", options.plan, "The plan: what preview --json wrote")
      ->required();
  verify->footer(kVerifyFooter);
  verify->callback(
      [&] { command = [&] { return VerifyCommand(options, output); }; });
}

// Parses the command line; the exit code when it is no command to run (a
// request for help or the version, wrong usage).
[[nodiscard]] std::optional<int> Parse(CLI::App& app,
                                       std::span<const std::string> arguments,
                                       Output& output) {
  // CLI11 takes the arguments last first.
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  // A parse that returns normally has run the callback of the command given, so `command` is set
  // when nullopt is returned. When a code is returned instead, the caller must not run `command`,
  // which may be empty.
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& error) {
    // Leftover words are looked at before CLI11 reports anything; otherwise a help request with a
    // stray word would print the help and end with 0.
    if (const std::optional<std::string> wrong = UnexpectedWords(app, error)) {
      output.err << "balvore-inspect: " << Printable(*wrong, true) << '\n';
      return kExitUsage;
    }
    // The help, or a message that may repeat an argument as it was given.
    std::ostringstream out, err;
    // CLI11 writes to local streams first, so that its text can pass through Printable before it
    // reaches the output.
    const int code = app.exit(error, out, err);
    output.out << Printable(out.str(), true);
    output.err << Printable(err.str(), true);
    // CLI11 has a different nonzero code for each kind of error. They are folded into kExitUsage,
    // which keeps the result within the codes that the help promises.
    return code == 0 ? kExitClean : kExitUsage;
  }
  return std::nullopt;
}

// Runs the command; a command that gives up says why on standard error.
int RunCommand(const std::function<int()>& command, Output& output) {
  try {
    return command();
  } catch (const InspectError& error) {
    // The error brings its own exit code, so a command can end with something other than
    // kExitBadFile by throwing. Exceptions other than the two caught here go on to the caller.
    output.err << "balvore-inspect: " << Printable(error.what()) << '\n';
    return error.exit_code();
  } catch (const std::bad_alloc&) {
    // Flushed first, so that what the command has already written comes out ahead of the message.
    output.out.flush();
    output.err << "balvore-inspect: out of memory\n";
    // Running out of memory shares code 3 with unreadable files, as kExitCodes tells the user.
    return kExitBadFile;
  }
}

// Everything the command line sets, filled in as CLI11 parses it.
struct CommandLine {
  // Empty until a callback stores a closure. That closure refers to the fields below, so this
  // object must not be copied or moved and then dropped between the parse and the run.
  std::function<int()> command;  // the command given, with its options
  CheckOptions check;
  PreviewOptions preview;
  ListOptions list;
  // Raw values for list, which its callback turns into the kind, layout and format in `list`.
  std::string list_type, list_layout;
  bool list_json = false, list_csv = false;
  CompareOptions compare;
  std::string compare_layout, compare_type;
  UndoOptions undo;
  // Empty when --from is not given, which counts as org.
  std::string undo_from;
  VerifyOptions verify;
  bool wide = false;
};

// --wide, for every command that prints tables.
void AddWide(CLI::App& app, bool& wide) {
  // CLI11 throws when asked for a subcommand it does not know, so these four must be registered
  // before this runs. They can share one flag because a command line runs a single command.
  for (const char* name : {"check", "preview", "list", "compare"}) {
    app.get_subcommand(name)->add_flag("--wide", wide,
                                       "Tables as wide as their cells, uncut");
  }
}

}  // namespace

// Registers the commands, parses, then runs the one given. The result is the exit code of the
// command, or that of Parse when there is nothing to run.
int Inspect(std::span<const std::string> arguments, Output& output) {
  CLI::App app(kDescription, "balvore-inspect");
  app.set_version_flag("--version",
                       std::string("balvore-inspect ") + BALVORE_VERSION);
  // Exactly one command is required; a command line without any is a parse error and ends as wrong
  // usage, unless it asks for help or the version.
  app.require_subcommand(1);
  app.footer(kExitCodes);

  // Declared here so that it lives until RunCommand returns; CLI11 and the stored closure both
  // hold references into it.
  CommandLine line;
  AddCheck(app, line.check, line.command, output);
  AddPreview(app, line.preview, line.command, output);
  AddList(app, line.list, line.list_type, line.list_layout, line.list_json,
          line.list_csv, line.command, output);
  AddCompare(app, line.compare, line.compare_layout, line.compare_type,
             line.command, output);
  AddUndo(app, line.undo, line.undo_from, line.command, output);
  AddVerify(app, line.verify, line.command, output);
  AddWide(app, line.wide);
  if (const std::optional<int> code = Parse(app, arguments, output))
    return *code;
  // Has to come after the parse, which sets the flag, and before the command, which prints its
  // tables to this same output.
  if (line.wide) output.style.Unlimit();
  return RunCommand(line.command, output);
}

}  // namespace balvore::inspect
