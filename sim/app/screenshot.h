// A PNG of a window as it shows on screen.
#pragma once

#include <windows.h>

#include <string>

// [UI thread] Copies the window's rectangle from the screen (PrintWindow
// under Wine paints no child controls) and writes it as PNG. Returns an
// error text, empty on success.
std::string SaveWindowPng(HWND window, const std::wstring& path);
