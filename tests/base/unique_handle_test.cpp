// The handle owner closes exactly once, on every way out, and keeps the
// caller's error code.
#include <gtest/gtest.h>

#include <windows.h>

#include <utility>

#include "base/unique_handle.h"

namespace {

// Asks the system, not the owner. Windows may reuse a closed handle's value, so no handle should
// be created between the close and this check.
bool Open(HANDLE h) {
  DWORD flags = 0;
  return GetHandleInformation(h, &flags) != 0;
}

TEST(UniqueHandle, ClosesWhatItOwnsWhenItGoes) {
  HANDLE raw = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(raw, nullptr);
  {
    UniqueKernelHandle h(raw);
    EXPECT_TRUE(Open(raw));
  }
  EXPECT_FALSE(Open(raw));
}

TEST(UniqueHandle, AMoveHandsOverWithoutClosing) {
  HANDLE raw = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  UniqueKernelHandle a(raw);
  UniqueKernelHandle b(std::move(a));
  EXPECT_FALSE(a);
  EXPECT_EQ(b.get(), raw);
  EXPECT_TRUE(Open(raw));
  UniqueKernelHandle c;
  c = std::move(b);
  // Only c owns the event now, so its reset is the one that closes it.
  EXPECT_TRUE(Open(raw));
  c.reset();
  EXPECT_FALSE(Open(raw));
}

TEST(UniqueHandle, ReleaseLeavesTheHandleOpenForItsNewOwner) {
  HANDLE raw = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  {
    UniqueKernelHandle h(raw);
    EXPECT_EQ(h.release(), raw);
  }
  EXPECT_TRUE(Open(raw));
  // After release no owner closes the event, so the test must.
  CloseHandle(raw);
}

TEST(UniqueHandle, ClosingKeepsTheLastErrorCode) {
  UniqueKernelHandle h(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  // Set after the event is created, because CreateEventW sets the last error too.
  SetLastError(ERROR_FILE_NOT_FOUND);
  h.reset();
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

}  // namespace
