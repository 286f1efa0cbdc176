/*
 * Lays out a throwaway program tree and runs the configuration program in it as a child process.
 * MakeProgramDir copies the installed tree into a new /tmp folder and adds the JDK link, the test
 * archives, the launcher and "bootAC.cfg", next to home, config and runtime folders.
 * BaseEnvironment maps variables to those folders, and StartProgram makes that map the child's
 * entire environment. WaitProgram, IsRunning and WaitForFile then watch the child, and
 * RemoveProgramDir deletes everything.
 */
#include "tests/launcher/app/program_run.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

ProgramDir MakeProgramDir() {
  char name[] = "/tmp/kro-launchadmin-XXXXXX";
  if (::mkdtemp(name) == nullptr) std::abort();
  ProgramDir dir;
  dir.root = name;
  dir.program = dir.root + "/program";
  dir.home = dir.root + "/home";
  dir.config = dir.root + "/config";
  dir.runtime = dir.root + "/run";
  // Each filesystem call here throws on failure, so a missing build input ends the test early.
  fs::copy(KRO_TEST_INSTALL_ROOT, dir.program, fs::copy_options::recursive);
  fs::create_directory_symlink(KRO_TEST_JDK_HOME, dir.program + "/jvm");
  fs::create_directory(dir.program + "/extac");
  fs::copy_file(KRO_TEST_ACCESSINIT_JAR, dir.program + "/extac/kroAccessInit.jar");
  fs::copy_file(KRO_TEST_ADMIN_JAR, dir.program + "/extac/adminapp.jar");
  fs::copy_file(KRO_TEST_FAKE_LAUNCHER, dir.program + "/kroLauncher");
  WriteTextFile(dir.program + "/bootAC.cfg", "[Archives]\nadminapp.jar=\n");
  fs::create_directory(dir.home);
  fs::create_directory(dir.config);
  fs::create_directory(dir.runtime);
  ::chmod(dir.runtime.c_str(), 0700);
  return dir;
}

void RemoveProgramDir(const ProgramDir& dir) {
  std::error_code ignored;
  if (!dir.root.empty()) fs::remove_all(dir.root, ignored);
}

void WriteTextFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string ReadTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::map<std::string, std::string> BaseEnvironment(const ProgramDir& dir,
                                                   const std::string& controlDir,
                                                   const std::string& mode) {
  std::map<std::string, std::string> env;
  // PATH is the only variable taken from the caller; it falls back to /usr/bin:/bin when unset.
  const char* path = std::getenv("PATH");
  env["PATH"] = path != nullptr ? path : "/usr/bin:/bin";
  env["LANG"] = "C.UTF-8";
  env["HOME"] = dir.home;
  env["XDG_CONFIG_HOME"] = dir.config;
  env["XDG_RUNTIME_DIR"] = dir.runtime;
  env["KRO_TEST_PROFILE_DIR"] = dir.home;
  env["KRO_TEST_ADMIN_MODE"] = mode;
  env["KRO_TEST_CONTROL_DIR"] = controlDir;
  // Removed before the VM starts; the client launcher must still see it.
  env["JAVA_HOME"] = "/opt/kro-test-java-home";
  // The profile folder comes from the preload in every build: the program
  // makes its settings folder and lock there at its first step. A sanitized
  // program lets a library come before the sanitizer's run time.
  env["LD_PRELOAD"] = KRO_TEST_PROFILE_PRELOAD;
  if (KRO_TEST_SANITIZED) env["ASAN_OPTIONS"] = "verify_asan_link_order=0";
  return env;
}

ProgramRun StartProgram(const ProgramDir& dir, const std::map<std::string, std::string>& env,
                        const std::string& workingDir, const std::string& outputPath,
                        const std::vector<std::string>& wrapper) {
  ProgramRun run;
  run.outputPath = outputPath;
  const std::string program = dir.program + "/kroLaunchAdmin";
  std::vector<std::string> texts;
  for (const auto& [name, value] : env) texts.push_back(name + "=" + value);
  std::vector<char*> envp;
  // envp points into texts, whose strings must stay unchanged until execvpe.
  for (std::string& text : texts) envp.push_back(text.data());
  envp.push_back(nullptr);
  // The wrapper's words come first and the program path last, so {"nice", "-n", "5"} runs "nice -n
  // 5 …/kroLaunchAdmin".
  std::vector<std::string> command = wrapper;
  command.push_back(program);
  std::vector<char*> argv;
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Exit code 126 marks a failed open or chdir and 127 a failed exec, which keeps setup failures
    // apart from the program's own exit status.
    if (out < 0 || ::chdir(workingDir.c_str()) != 0) ::_exit(126);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::close(out);
    ::execvpe(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  run.pid = pid;
  return run;
}

int WaitProgram(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return status;
    if (done < 0 && errno != EINTR) return -1;
    // Past the deadline the child is killed and reaped, so no zombie remains.
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool IsRunning(pid_t pid) {
  siginfo_t info{};
  // WNOWAIT leaves the child unreaped for a later WaitProgram. si_pid stays 0 while the child has
  // not ended, which is why info starts zeroed.
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == 0;
}

bool WaitForFile(const std::string& path, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // Polls every 20 ms, and the file counts as present as soon as it exists.
  while (!fs::exists(path)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}
