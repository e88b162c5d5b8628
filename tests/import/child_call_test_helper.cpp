// The helper program of child_call_test: child_call_test_helper MODE BUDGET answers as MODE says;
// child_call_test_helper serve serves such calls.
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "import/child_call.h"
#include "slowly_made_value.h"

namespace {

int Answer(const std::vector<std::string>& argv) {
  const std::string mode = argv.size() > 1 ? argv[1] : "";
  size_t budget = 0;
  if (argv.size() != 3 || !ParseByteCount(argv[2].c_str(), &budget)) return 2;
  return AnswerCaller(budget, [&](ChildLink& link) -> std::string {
    if (mode == "reply" || mode == "reply-without-shared-file") {
      // Without the shared file (descriptor 4) the bulk bytes take the pipe.
      if (mode != "reply") close(4);
      link.Progress(1, 2);
      const std::vector<unsigned char> bytes(300000, 7), more(5000, 9);
      link.SendBulk("about", bytes.data(), bytes.size());
      link.SendBulk("more", more.data(), more.size());
      link.Progress(2, 2);
      ReplyWriter out;
      out.Plain(42).Text("done").PlainVector(std::vector<double>{1.5, 2.5});
      return out.Take();
    }
    if (mode == "abort") std::abort();
    if (mode == "exit") std::exit(0);
    if (mode == "beyond-budget") {
      // A size the compiler cannot see, so that the allocation is not optimised away.
      volatile size_t bytes = budget * 4;
      std::vector<char> block(bytes, 1);
      return std::string(1, block[budget]);
    }
    if (mode == "slowly-made") return SlowlyMadeValue();
    return "alive";
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "serve") return ServeCalls(Answer);
  return Answer(std::vector<std::string>(argv, argv + argc));
}
