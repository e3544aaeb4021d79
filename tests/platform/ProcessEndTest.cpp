// The end of a run that showed a saver: which modes end before the toolkit's teardown, and that
// such an end keeps the run's status and what was written to the standard streams.

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <string>

#include "platform/framework/ProcessEnd.h"

namespace brisolet::platform {
namespace {

TEST(ProcessEnd, OnlyTheModesThatDrawASaverEndBeforeTheToolkitsTeardown) {
  struct Row {
    const char* name;
    CommandAction action;
    bool early;
  };
  const Row rows[] = {
      {"Saver", CommandAction::Saver, true},
      {"Preview", CommandAction::Preview, true},
      {"HostWindow", CommandAction::HostWindow, true},
      {"HostRoot", CommandAction::HostRoot, true},
      {"Designer", CommandAction::Config, false},
      {"PasswordChange", CommandAction::PasswordChange, false},
      {"Help", CommandAction::Help, false},
      {"Version", CommandAction::Version, false},
      {"UsageError", CommandAction::UsageError, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
#if defined(_WIN32) || defined(__SANITIZE_ADDRESS__)
    // The whole teardown everywhere: Windows is told by it that the saver no longer runs, and a
    // sanitizer's leak check needs it.
    EXPECT_FALSE(EndsBeforeToolkitTeardown(row.action));
#else
    EXPECT_EQ(EndsBeforeToolkitTeardown(row.action), row.early);
#endif
  }
}

#ifndef _WIN32
TEST(ProcessEnd, KeepsTheStatusAndWhatWasWritten) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  std::fflush(nullptr);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(out[0]);
    dup2(out[1], STDOUT_FILENO);
    // Buffered, not yet written: the end writes it out.
    std::fputs("frames 1234\n", stdout);
    EndBeforeToolkitTeardown(7);
  }
  close(out[1]);
  std::string text;
  char buffer[64];
  ssize_t n;
  while ((n = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
  EXPECT_EQ(text, "frames 1234\n");
}
#endif

}  // namespace
}  // namespace brisolet::platform
