#include "run/measure_thread.h"

#include <system_error>

#include "base/fault_trace.h"

MeasureThread::MeasureThread() : control_(std::make_shared<RunControl>()) {
  thread_.reset(CreateThread(nullptr, 0, &MeasureThread::Entry, this, CREATE_SUSPENDED, nullptr));
  if (!thread_) throw std::system_error(static_cast<int>(GetLastError()), std::system_category());
}

MeasureThread::~MeasureThread() = default;

void MeasureThread::SetPriority(int priority) { SetThreadPriority(thread_.get(), priority); }

void MeasureThread::Start() { ResumeThread(thread_.get()); }

DWORD WINAPI MeasureThread::Entry(void* p) {
  auto* self = static_cast<MeasureThread*>(p);
  // Keeps the control alive past the object's own end.
  const std::shared_ptr<RunControl> control = self->control_;
  try {
    self->Execute();
  } catch (...) {
    // A run that fails inside ends quietly; nothing reaches the host.
    TraceCaughtFault(L"the measuring thread");
  }
  const bool freeSelf = self->freeOnTerminate_;
  if (freeSelf) delete self;
  control->MarkEnded();
  return 0;
}
