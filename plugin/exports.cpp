// The seven exports. Nothing thrown inside ever reaches the host.
#include "plugin/exports.h"

#include "base/fault_trace.h"
#include "plugin/entry_points.h"

PRADELIN_API void PElectro(HWND appWindow, HWND hostWindow, uint16_t lang, PTabd table) {
  Contained(L"PElectro", [&] { entry::PElectro(appWindow, hostWindow, lang, table); });
}

PRADELIN_API uint16_t GetTypOp() { return entry::kTypOp; }

PRADELIN_API void Identity(uint8_t* name, int32_t nameMax, uint8_t* author, int32_t authorMax,
                           uint8_t* version, int32_t versionMax, uint8_t* web, int32_t webMax,
                           uint8_t* module, int32_t moduleMax) {
  Contained(L"Identity", [&] {
    uint8_t* const buffers[5] = {name, author, version, web, module};
    const int32_t maxima[5] = {nameMax, authorMax, versionMax, webMax, moduleMax};
    entry::Identity(buffers, maxima);
  });
}

PRADELIN_API uint8_t GetMaxCompo() { return entry::kMaxCompo; }

PRADELIN_API uint8_t ChangeCompo(HWND appWindow, uint16_t IPosDroit, uint16_t INbrComposant,
                                 PPTa PA, PTabd PD, PPTp Parms, uint16_t lang) {
  Contained(L"ChangeCompo",
            [&] { entry::ChangeCompo(appWindow, IPosDroit, INbrComposant, PA, PD, Parms, lang); });
  return 0;
}

PRADELIN_API void GetMenuCompo(wchar_t* caption, int32_t size, HBITMAP* bitmap, uint16_t lang) {
  Contained(L"GetMenuCompo", [&] { entry::GetMenuCompo(caption, size, bitmap, lang); });
}

PRADELIN_API void SupImage(HBITMAP* bitmap) {
  Contained(L"SupImage", [&] { entry::SupImage(bitmap); });
}
