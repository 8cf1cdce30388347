#include "program/command_line.hpp"

#include <iostream>
#include <optional>
#include <vector>

#include "console/terminal_input.hpp"

#ifndef QUILLO_VERSION
#error "QUILLO_VERSION comes from the project version in CMakeLists.txt"
#endif

namespace quillo {
namespace {

// One option that takes a value: "--name VALUE" or "--name=VALUE".
struct ValueOption {
  std::string_view name;
  std::string_view what;  // the value, as the error names it
  std::optional<std::string> RunOptions::*field;
};

constexpr ValueOption kValueOptions[] = {
    {"--report", "a file name", &RunOptions::report_path},
    {"--tables", "a directory", &RunOptions::tables_dir},
};

CommandLine error(std::string message) {
  CommandLine line;
  line.action = CommandAction::usage_error;
  line.error = std::move(message);
  return line;
}

}  // namespace

CommandLine parse_command_line(std::span<const std::string_view> args) {
  CommandLine line;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--help" || arg == "-h") {
      line.action = CommandAction::help;
      return line;
    }
    if (arg == "--version") {
      line.action = CommandAction::version;
      return line;
    }
    const ValueOption* option = nullptr;
    std::optional<std::string_view> value;
    for (const ValueOption& candidate : kValueOptions) {
      if (arg == candidate.name) {
        option = &candidate;
        if (i + 1 < args.size()) value = args[++i];
      } else if (arg.starts_with(candidate.name) && arg.size() > candidate.name.size() &&
                 arg[candidate.name.size()] == '=') {
        option = &candidate;
        value = arg.substr(candidate.name.size() + 1);
      }
      if (option != nullptr) break;
    }
    if (option == nullptr) {
      if (arg.starts_with("-")) return error("unknown option '" + std::string(arg) + "'");
      return error("unexpected argument '" + std::string(arg) + "'");
    }
    const std::string name(option->name);
    if (!value || value->empty()) return error("option " + name + " needs " + std::string(option->what));
    std::optional<std::string>& field = line.options.*(option->field);
    if (field) return error("option " + name + " given twice");
    field = std::string(*value);
  }
  return line;
}

std::string version_text() { return "quillo " QUILLO_VERSION; }

std::string usage_text() {
  return "Usage: quillo [--report FILE] [--tables DIR]\n"
         "       quillo --help | --version\n";
}

std::string help_text() {
  std::string text = usage_text();
  text +=
      "\n"
      "Calculators for soil water, groundwater, agricultural drainage and solute\n"
      "transport. Pick a topic and a calculator from the menus and answer the\n"
      "prompts, at the keyboard or from a file of answers (quillo < answers).\n"
      "Every calculation is also written to the report file.\n"
      "\n"
      "Options:\n"
      "  --report FILE  write the report to FILE (any length and path); the\n"
      "                 start-up prompt for the report's name is not shown and\n"
      "                 no name is read: the answers begin at the main menu\n"
      "  --tables DIR   write every computed table of the run to DIR (created\n"
      "                 when missing) as a CSV file and an SVG chart, with\n"
      "                 index.html, a page of the whole run\n"
      "  -h, --help     show this help and exit\n"
      "  --version      show the version and exit\n"
      "\n"
      "At a terminal, an answer that cannot be read is asked for again, and\n"
      "Ctrl-D ends the run.";
  text += line_editing_built()
              ? " Answers can be edited (arrows, backspace, Ctrl-A,\n"
                "Ctrl-E) and Up recalls the earlier answers of the run.\n"
              : "\nThis build has no line editing (it was built without libedit).\n";
  text +=
      "\n"
      "Exit status:\n"
      "  0  EXIT was chosen in the main menu, or the soil model refused an\n"
      "     inverse evaluation of a bimodal soil\n"
      "  2  an answer could not be read, the input ended, the report could not\n"
      "     be opened or written, the tables could not be written to DIR, or the\n"
      "     command line was wrong\n"
      "\n"
      "Manual: man quillo (installed as share/man/man1/quillo.1).\n";
  return text;
}

int run_command_line(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const CommandLine line = parse_command_line(args);
  switch (line.action) {
    case CommandAction::help:
      std::cout << help_text() << std::flush;
      return 0;
    case CommandAction::version:
      std::cout << version_text() << '\n' << std::flush;
      return 0;
    case CommandAction::usage_error:
      std::cerr << "quillo: " << line.error << '\n' << usage_text()
                << "Try 'quillo --help' for more.\n" << std::flush;
      return 2;
    case CommandAction::run:
      break;
  }
  if (standard_input_is_terminal()) {
    const auto answers = terminal_line_source();
    return run_program(*answers, std::cout, std::cerr, line.options);
  }
  return run_program(std::cin, std::cout, std::cerr, line.options);
}

}  // namespace quillo
