// Processing of pending messages, as the platform's ProcessMessages does.
#pragma once

namespace forms {

// [UI thread] Dispatches every message already waiting for the calling
// thread, then returns. A WM_QUIT is put back for the real message loop.
void ProcessMessages();

}  // namespace forms
