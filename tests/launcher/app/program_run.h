// A program directory laid out from the installed tree, and runs of the
// configuration program in it with a chosen environment.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

struct ProgramDir {
  std::string root;      // temporary folder holding everything below
  std::string program;   // the program directory (a copy of the installed tree)
  std::string home;      // the profile folder the preload hands out
  std::string config;    // XDG_CONFIG_HOME
  std::string runtime;   // XDG_RUNTIME_DIR (0700)
};

// A fresh copy: "jvm" linked to the JDK, "extac" with the test archives,
// "bootAC.cfg" naming the application archive, the stand-in "kroLauncher".
ProgramDir MakeProgramDir();
void RemoveProgramDir(const ProgramDir& dir);

void WriteTextFile(const std::string& path, const std::string& text);
std::string ReadTextFile(const std::string& path);

// The environment of a run: nothing of the caller's but PATH.
std::map<std::string, std::string> BaseEnvironment(const ProgramDir& dir,
                                                   const std::string& controlDir,
                                                   const std::string& mode);

struct ProgramRun {
  pid_t pid = -1;
  std::string outputPath;  // standard output and error
};

// Starts program/kroLaunchAdmin in `workingDir`; with a `wrapper` command
// (looked up in the run's PATH), that command runs with the program's path
// as its last argument.
ProgramRun StartProgram(const ProgramDir& dir, const std::map<std::string, std::string>& env,
                        const std::string& workingDir, const std::string& outputPath,
                        const std::vector<std::string>& wrapper = {});

// The wait status, or -1 when it has not ended in `limit` (it is then killed).
int WaitProgram(pid_t pid, std::chrono::milliseconds limit);
// True while the process has not ended (it is not reaped).
bool IsRunning(pid_t pid);
// Waits until `path` exists.
bool WaitForFile(const std::string& path, std::chrono::milliseconds limit);
