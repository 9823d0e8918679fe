/*
 * PElectro stores the host's handles and language in the module state, where later calls read
 * them; ChangeCompo sends to the host window stored there, so PElectro must come first. Calls that
 * change this state hold the module lock, while Identity touches only constants and the caller's
 * buffers. A bitmap handed out by GetMenuCompo goes to SupImage for deletion.
 */
#include "plugin/entry_points.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "window/thermo_open.h"
#include "module/host_array.h"
#include "module/host_messages.h"
#include "module/module_name.h"
#include "module/module_state.h"
#include "module/texts.h"

namespace entry {
namespace {

constexpr std::array<std::string_view, 5> kIdentity = {
    "Thermometre", "Kez", "V16.0", "www.pradelin.net/", "Pradelin"};
static_assert(kIdentity[3].size() == 17);

constexpr uint16_t kMenuText = 164;

}  // namespace

void PElectro(HWND appWindow, HWND hostWindow, uint16_t lang, PTabd table) {
  module::ModuleLockGuard lock;
  const int64_t count = HostLength(table);
  for (int64_t i = 0; i < count; ++i) {
    TabLibDll& e = HostAt(table, i);
    // The first entry with a zero handle ends the scan, even below count.
    if (e.Handle == 0) break;
    if (NamesModule(e, kKernelModuleName)) {
      module::SetKernelLib(reinterpret_cast<HMODULE>(e.Handle));
    }
    if (NamesModule(e, kOwnModuleName)) e.Divers = 0;
  }
  module::SetAppWindow(appWindow);
  module::SetHostWnd(hostWindow);
  module::SetLangNum(lang);
}

void Identity(uint8_t* const buffers[5], const int32_t maxima[5]) {
  for (size_t k = 0; k < kIdentity.size(); ++k) {
    uint8_t* out = buffers[k];
    if (!out) continue;
    // The cast turns 300 into 44 and 256 into 0, which leaves an empty text; the buffer needs n +
    // 1 bytes, one for the length.
    const size_t n = std::min<size_t>(kIdentity[k].size(), static_cast<uint8_t>(maxima[k]));
    out[0] = static_cast<uint8_t>(n);
    std::memcpy(out + 1, kIdentity[k].data(), n);
  }
}

void GetMenuCompo(wchar_t* caption, int32_t size, HBITMAP* bitmap, uint16_t lang) {
  module::ModuleLockGuard lock;
  module::SetLangNum(lang);
  const std::wstring text = LoadText(kMenuText);
  if (caption && size >= 1) {
    // One unit is kept for the terminator: with size 5 at most 4 units are copied.
    const size_t n = std::min<size_t>(text.size(), static_cast<size_t>(size) - 1);
    std::memcpy(caption, text.data(), n * sizeof(wchar_t));
    caption[n] = 0;
  }
  if (bitmap) *bitmap = LoadBitmapW(module::Instance(), L"Image0");
}

void SupImage(HBITMAP* bitmap) {
  module::ModuleLockGuard lock;
  if (!bitmap) return;
  if (*bitmap) DeleteObject(*bitmap);
  *bitmap = nullptr;
}

void ChangeCompo(HWND appWindow, uint16_t IPosDroit, uint16_t INbrComposant, PPTa PA,
                 PTabd PD, PPTp Parms, uint16_t lang) {
  {
    // The inner block releases the lock before the synchronous host message and the opening of the
    // window, so neither runs under it.
    module::ModuleLockGuard lock;
    module::SetLangNum(lang);
    module::SetAppWindow(appWindow);
  }
  // Shared: the window and each of its runs keep the record alive.
  auto record = std::make_shared<TVarDll>();
  record->IPosDroit = IPosDroit;
  record->INbrComposant = INbrComposant;
  record->PA = PA;
  record->PD = PD;
  record->Parms = Parms;

  SendMessageW(module::HostWnd(), WM_HOST_INSTANCE, kInstanceTag, 0);

  OpenThermoWindow(module::AppWindow(), record);
}

}  // namespace entry
