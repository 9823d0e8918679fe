#include "forms/form_icons.h"

#include <map>
#include <mutex>
#include <utility>

#include "forms/gdi_owner.h"

namespace forms {
namespace {

struct LoadedIcons {
  UniqueIcon big, small;
};

std::mutex g_iconsLock;
// Node-based: the icons stay where they are while others are added.
std::map<std::pair<HINSTANCE, std::wstring>, LoadedIcons> g_icons;

HICON LoadIconOfSize(HINSTANCE instance, const std::wstring& name, int cx, int cy) {
  return static_cast<HICON>(LoadImageW(instance, name.c_str(), IMAGE_ICON, GetSystemMetrics(cx),
                                       GetSystemMetrics(cy), 0));
}

}  // namespace

FormIcons LayoutIcons(HINSTANCE instance, const std::wstring& name) {
  if (name.empty()) return {};
  std::lock_guard<std::mutex> lock(g_iconsLock);
  auto [it, added] = g_icons.try_emplace({instance, name});
  if (added) {
    it->second.big.reset(LoadIconOfSize(instance, name, SM_CXICON, SM_CYICON));
    it->second.small.reset(LoadIconOfSize(instance, name, SM_CXSMICON, SM_CYSMICON));
  }
  return {it->second.big.get(), it->second.small.get()};
}

void ReleaseFormIcons() {
  std::lock_guard<std::mutex> lock(g_iconsLock);
  g_icons.clear();
}

}  // namespace forms
