// Shared pieces of the forms tests: a display check and a small test form.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>

#include <gtest/gtest.h>

#include "forms/forms.h"
#include "host/wait_scale.h"

// True when windows can be made here (an X server under Wine).
inline bool HaveDisplay() {
  static const bool ok = [] {
    HWND h = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    if (!h) return false;
    DestroyWindow(h);
    return true;
  }();
  return ok;
}

#define SKIP_WITHOUT_DISPLAY() \
  if (!HaveDisplay()) GTEST_SKIP() << "no display for windows"

// Pumps messages for `ms`, or, given `done`, until it holds: then a wait,
// and `ms` is nominal (scaled).
inline void PumpFor(int ms, const std::function<bool()>& done = {}) {
  const auto end =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(done ? ScaledMs(ms) : ms);
  while (std::chrono::steady_clock::now() < end) {
    forms::ProcessMessages();
    if (done && done()) return;
    Sleep(5);
  }
}

struct TestForm : forms::Form {
  forms::StatusBar Status;
  forms::Panel Pan;
  forms::GroupBox Box;
  forms::LatchButton Latch;
  forms::MaskEdit Mask;
  forms::Label Name;

  std::function<bool(TestForm&, UINT, WPARAM, LPARAM, LRESULT&)> onMessage;
  bool* deleted = nullptr;

  explicit TestForm(std::function<void(TestForm&)> beforeConstruct = {}, const wchar_t* layout = L"FORMSTEST",
                    const wchar_t* className = L"PradelinFormsTest") {
    Bind(L"Status", Status, 11);
    Bind(L"Pan", Pan, 12);
    Bind(L"Box", Box, 13);
    Bind(L"Latch", Latch, 14);
    Bind(L"Mask", Mask, 15);
    Bind(L"Name", Name, 16);
    if (beforeConstruct) beforeConstruct(*this);
    Construct(nullptr, className, layout);
  }
  ~TestForm() override {
    if (deleted) *deleted = true;
  }

 protected:
  bool HandleMessage(UINT msg, WPARAM w, LPARAM l, LRESULT& r) override {
    return onMessage && onMessage(*this, msg, w, l, r);
  }
};

// Destroys a form's window; the form then deletes itself.
inline void DestroyForm(forms::Form* form) {
  if (form && form->Handle()) DestroyWindow(form->Handle());
}
