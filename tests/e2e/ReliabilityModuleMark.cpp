// A library of the video player's module's name that is no module of this build: it has no entry
// point, and its constructor leaves a line in the file named by BRISOLET_E2E_MODULE_MARK, so that
// a test sees whether the program loaded it at all.
#include <cstdio>
#include <cstdlib>

namespace {

__attribute__((constructor)) void LeaveAMark() {
  const char* mark = std::getenv("BRISOLET_E2E_MODULE_MARK");
  if (mark == nullptr) return;
  if (std::FILE* file = std::fopen(mark, "a")) {
    std::fputs("loaded\n", file);
    std::fclose(file);
  }
}

}  // namespace
