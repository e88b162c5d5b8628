// The toolkit's entry point; kept apart so that the GUI tests link the same frame without it.
// --help and --version are answered before the toolkit starts, so that they need no display.
#include <cstdio>
#include <string>
#include <vector>

#include "app/DorvaneApp.h"
#include "marking/study/window_arguments.h"

wxIMPLEMENT_APP_NO_MAIN(MainFrmApp);

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const std::string answer = WindowCommandLineAnswer(args);
  if (!answer.empty()) {
    std::fputs(answer.c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  return wxEntry(argc, argv);
}
