// Every test leaves the process as it found it: the environment variables it set (HOME, the
// drives, the settings folder, QT_QPA_PLATFORM...) and the working folder it changed to are
// put back after each test, so that no test depends on the one before it. Linked into every
// test program; it registers itself with the test framework when the program starts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

class RestoreEnvironment : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    variables_.clear();
    for (char** e = environ; e && *e; ++e) variables_.emplace_back(*e);
    char cwd[4096];
    folder_ = getcwd(cwd, sizeof cwd) ? cwd : "/";
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    clearenv();
    for (const std::string& variable : variables_) {
      const size_t equals = variable.find('=');
      if (equals != std::string::npos)
        setenv(variable.substr(0, equals).c_str(), variable.c_str() + equals + 1, 1);
    }
    if (chdir(folder_.c_str()) != 0) (void)!chdir("/");
  }

  std::vector<std::string> variables_;
  std::string folder_;
};

const bool registered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new RestoreEnvironment);
  return true;
}();

}  // namespace
