// An Xvfb server of the test's own, on a free display number, for as long as
// the object lives. DISPLAY names it while it runs.
#pragma once

#include <string>
#include <sys/types.h>

class XvfbDisplay {
 public:
  XvfbDisplay();
  ~XvfbDisplay();
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  bool Running() const { return pid_ > 0 && !name_.empty(); }
  // ":N"
  const std::string& Name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// Runs a shell command with DISPLAY set; its exit status (-1 when it could
// not run).
int RunOnDisplay(const std::string& command);
