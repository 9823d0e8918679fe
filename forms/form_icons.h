// The icons the forms' layouts name, loaded once per process. A form's
// window class carries them, so a window shows them without being sent any.
#pragma once

#include <windows.h>

#include <string>

namespace forms {

struct FormIcons {
  HICON big = nullptr;    // system icon size
  HICON small = nullptr;  // caption size
};

// [any thread] The icon resource `name` of `instance` at both system sizes;
// null for an empty name or a module built without it. Loaded on the first
// call for that icon and kept until ReleaseFormIcons.
FormIcons LayoutIcons(HINSTANCE instance, const std::wstring& name);

// Destroys every icon loaded; once no window class or window shows them.
void ReleaseFormIcons();

}  // namespace forms
