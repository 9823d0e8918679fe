// netlist_host.exe run as a user runs it: its own process, its output and
// its exit status.
#pragma once

#include <string>

struct HostOutput {
  bool finished = false;  // ended within the time-out
  unsigned long exit = 0;
  std::string out;        // stdout and stderr together
};

// The folder the cases of this program write into: `name` in the current
// folder, as a full path, created.
std::wstring CaseFolder(const std::wstring& name);

// Runs netlist_host.exe of this program's folder with `args`, in `folder`
// (a full path); ends it after `timeoutMs`.
HostOutput RunNetlistHost(const std::wstring& args, const std::wstring& folder, int timeoutMs);

// Writes `text` into `folder`\`file` and returns the path.
std::wstring WriteCaseFile(const std::wstring& folder, const std::wstring& file, const std::string& text);

// The whole file, "" when it cannot be read.
std::string ReadWholeFile(const std::wstring& path);
