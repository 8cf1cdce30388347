#include "console/terminal_input.hpp"

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#ifdef QUILLO_LINE_EDITING
#include <histedit.h>
#endif

namespace quillo {

bool standard_input_is_terminal() { return isatty(STDIN_FILENO) == 1; }

#ifdef QUILLO_LINE_EDITING

bool line_editing_built() { return true; }

namespace {

// The prompt is the program's own last console line; the editor adds none,
// so that prompts look exactly as they do when the answers come from a file.
const char* no_prompt(EditLine*) { return ""; }

// Edited lines with the history of this run's answers (kept in memory only).
class EditedLines final : public LineSource {
 public:
  explicit EditedLines(FILE* echo)
      : history_(history_init()), editor_(el_init("quillo", stdin, echo, stderr)) {
    HistEvent event;
    history(history_, &event, H_SETSIZE, 1000);
    history(history_, &event, H_SETUNIQUE, 1);
    el_set(editor_, EL_EDITOR, "emacs");
    el_set(editor_, EL_HIST, history, history_);
    el_set(editor_, EL_PROMPT, no_prompt);
    // The terminal gets its settings back when a signal ends the run.
    el_set(editor_, EL_SIGNAL, 1);
  }
  ~EditedLines() override {
    el_end(editor_);
    history_end(history_);
  }
  EditedLines(const EditedLines&) = delete;
  EditedLines& operator=(const EditedLines&) = delete;

  bool next_line(std::string& line) override {
    int count = 0;
    const char* text = el_gets(editor_, &count);
    // Ctrl-D on an empty line, or a terminal that went away.
    if (text == nullptr || count <= 0) return false;
    line.assign(text, static_cast<std::size_t>(count));
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (line.find_first_not_of(" \t") != std::string::npos) {
      HistEvent event;
      history(history_, &event, H_ENTER, line.c_str());
    }
    return true;
  }

  [[nodiscard]] bool interactive() const override { return true; }

 private:
  History* history_;
  EditLine* editor_;
};

}  // namespace

std::unique_ptr<LineSource> terminal_line_source() {
  // The editor needs a terminal to echo on and draw the line it edits.
  FILE* echo = isatty(STDOUT_FILENO) == 1 ? stdout : isatty(STDERR_FILENO) == 1 ? stderr : nullptr;
  if (echo != nullptr) return std::make_unique<EditedLines>(echo);
  return std::make_unique<StreamLineSource>(std::cin, true);
}

#else

bool line_editing_built() { return false; }

std::unique_ptr<LineSource> terminal_line_source() {
  return std::make_unique<StreamLineSource>(std::cin, true);
}

#endif

}  // namespace quillo
