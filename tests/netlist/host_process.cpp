/*
 * Runs netlist_host.exe as a child process whose stdout and stderr share one pipe, and makes the
 * folder and files such a run needs. RunNetlistHost alternates between emptying the pipe and
 * waiting up to 20 ms for the process, until it exits or the scaled time-out passes. The folder is
 * the child's working directory, so relative output names land there for ReadWholeFile.
 */
#include "tests/netlist/host_process.h"

#include <windows.h>

#include <fstream>
#include <sstream>

#include "host/wait_scale.h"

namespace {

std::wstring ProgramFolder() {
  wchar_t exe[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring folder(exe, n);
  // Keeps the last separator, so a file name can be appended directly.
  folder.resize(folder.find_last_of(L"\\/") + 1);
  return folder;
}

struct Handle {
  HANDLE h = nullptr;
  ~Handle() {
    if (h) CloseHandle(h);
  }
};

void Drain(HANDLE pipe, std::string* out) {
  DWORD avail = 0;
  // Peeks first, because ReadFile on an empty pipe would block and the time-out could not be kept.
  while (PeekNamedPipe(pipe, nullptr, 0, nullptr, &avail, nullptr) && avail > 0) {
    char buf[4096];
    DWORD got = 0;
    if (!ReadFile(pipe, buf, sizeof buf < avail ? sizeof buf : avail, &got, nullptr) || got == 0) return;
    out->append(buf, got);
  }
}

}  // namespace

std::wstring CaseFolder(const std::wstring& name) {
  wchar_t full[MAX_PATH];
  const DWORD n = GetFullPathNameW(name.c_str(), MAX_PATH, full, nullptr);
  std::wstring folder = n > 0 && n < MAX_PATH ? std::wstring(full, n) : name;
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

HostOutput RunNetlistHost(const std::wstring& args, const std::wstring& folder, int timeoutMs) {
  HostOutput r;
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  Handle readEnd, writeEnd;
  if (!CreatePipe(&readEnd.h, &writeEnd.h, &sa, 0)) return r;
  // Only the write end is for the child to inherit.
  SetHandleInformation(readEnd.h, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = writeEnd.h;
  si.hStdError = writeEnd.h;
  std::wstring command = L"\"" + ProgramFolder() + L"netlist_host.exe\" " + args;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(), &si, &pi))
    return r;
  Handle process{pi.hProcess}, thread{pi.hThread};
  CloseHandle(writeEnd.h);
  // Cleared so that ~Handle does not close it a second time.
  writeEnd.h = nullptr;
  const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(ScaledMs(timeoutMs));
  while (GetTickCount64() < until) {
    // Emptied on each turn: a child facing a full pipe would block in its write and not exit.
    Drain(readEnd.h, &r.out);
    if (WaitForSingleObject(process.h, 20) == WAIT_OBJECT_0) {
      r.finished = true;
      break;
    }
  }
  // Picks up what was written after the last turn's drain.
  Drain(readEnd.h, &r.out);
  if (!r.finished) TerminateProcess(process.h, 99);
  GetExitCodeProcess(process.h, &r.exit);
  return r;
}

std::wstring WriteCaseFile(const std::wstring& folder, const std::wstring& file, const std::string& text) {
  const std::wstring path = folder + L"\\" + file;
  std::ofstream f(path.c_str(), std::ios::binary);
  f << text;
  return path;
}

std::string ReadWholeFile(const std::wstring& path) {
  std::ifstream f(path.c_str(), std::ios::binary);
  std::ostringstream all;
  all << f.rdbuf();
  return all.str();
}
