// The commands the READMEs show run as written: each indented command line
// of README.md and examples/README.md is taken from the text, run from a
// scratch copy of the top folder (the Makefile's build folder standing for
// this build, a copy of examples/), and must end with status 0; where the
// README shows the output below the command, its first line (the summary)
// must be the command's. `make` lines must name targets of the Makefile.
// The benchmark comparison script must look for the benchmarks where the
// Makefile builds them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

struct Shown {
  std::string command;
  std::string first_output_line;  // "" when the README shows no output
};

// Indented lines outside fenced blocks are commands; a fenced block right
// after a command (blank lines and prose between allowed) is its output.
std::vector<Shown> commands_in(const std::string& text) {
  std::vector<Shown> out;
  bool fenced = false, awaiting_output = false;
  for (const std::string& line : lines_of(text)) {
    if (line.rfind("```", 0) == 0) {
      fenced = !fenced;
      continue;
    }
    if (fenced) {
      if (awaiting_output && !line.empty()) out.back().first_output_line = line;
      awaiting_output = false;
      continue;
    }
    if (line.rfind("    ", 0) == 0 && line.find_first_not_of(' ') != std::string::npos) {
      std::string command = line.substr(line.find_first_not_of(' '));
      if (size_t hash = command.find("  #"); hash != std::string::npos) command.erase(hash);
      while (!command.empty() && command.back() == ' ') command.pop_back();
      out.push_back({command, ""});
      awaiting_output = true;
    } else if (line.rfind("#", 0) == 0) {
      awaiting_output = false;  // a new section: a block below is not this command's
    }
  }
  return out;
}

// The Makefile's default build folder ("BUILD ?= build/release").
std::string makefile_build_dir(const std::string& makefile) {
  std::smatch m;
  const std::regex build(R"(^BUILD \?= (\S+)\s*$)", std::regex::multiline);
  return std::regex_search(makefile, m, build) ? m[1].str() : "";
}

class ReadmeCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vyr-readme-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    makefile = read_text(fs::path(VYR_SOURCE_DIR) / "Makefile");
    build = makefile_build_dir(makefile);
    ASSERT_FALSE(build.empty()) << "the Makefile names its build folder";
    // The scratch top folder: this build where the Makefile puts builds,
    // and the examples to run on (mkexamples rewrites them).
    fs::create_directories((root / build).parent_path());
    fs::create_directory_symlink(VYR_BINARY_DIR, root / build);
    fs::copy(fs::path(VYR_SOURCE_DIR) / "examples", root / "examples");
  }
  void TearDown() override { fs::remove_all(root); }

  void run_commands_of(const char* readme) {
    const std::vector<Shown> shown = commands_in(read_text(fs::path(VYR_SOURCE_DIR) / readme));
    ASSERT_FALSE(shown.empty()) << readme << " shows commands";
    for (const Shown& s : shown) {
      SCOPED_TRACE(std::string(readme) + ": " + s.command);
      if (s.command.rfind("make ", 0) == 0) {
        const std::string target = s.command.substr(5, s.command.find(' ', 5) - 5);
        EXPECT_TRUE(std::regex_search(makefile, std::regex("(^|\\n)" + target + ":")))
            << "no target " << target;
        continue;
      }
      const fs::path out = root / "out", err = root / "err";
      const std::string line = "cd '" + root.string() + "' && " + s.command + " >'" + out.string() +
                               "' 2>'" + err.string() + "'";
      EXPECT_EQ(std::system(line.c_str()), 0) << read_text(err);
      if (!s.first_output_line.empty()) {
        const std::vector<std::string> got = lines_of(read_text(out));
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got[0], s.first_output_line);
      }
    }
  }

  fs::path root;
  std::string makefile, build;
};

TEST_F(ReadmeCommandsTest, TopReadmeCommandsRunAsWritten) { run_commands_of("README.md"); }

TEST_F(ReadmeCommandsTest, ExamplesReadmeCommandsRunAsWritten) {
  run_commands_of("examples/README.md");
}

TEST_F(ReadmeCommandsTest, TheComparisonScriptLooksWhereTheMakefileBuilds) {
  const std::string script = read_text(fs::path(VYR_SOURCE_DIR) / "bench/compare_ngspice.sh");
  EXPECT_NE(script.find("build=\"${1:-$root/" + build + "}\""), std::string::npos)
      << "the default build folder is " << build;
}

}  // namespace
