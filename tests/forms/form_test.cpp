/*
 * Drives real windows with sent and posted messages and compares what the controls report with
 * what the system reports. Each test builds a TestForm through the fixture or directly, acts on
 * it, and leaves the fixture to destroy it. Handlers are either passed to the constructor, when
 * they must exist while the form is being created, or set on the finished form. Tests that get rid
 * of the form themselves have to clear the fixture's pointer.
 */
#include <windows.h>

#include <commctrl.h>

#include "forms_fixture.h"

namespace {

// Holds the form for the length of a test. `deleted` lives here and not in the form, so it can
// still be read once the form is gone.
class FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, but TearDown still runs, then with a null
    // form.
    if (!HaveDisplay()) GTEST_SKIP() << "no display for windows";
  }
  void TearDown() override {
    DestroyForm(form);
    // The screen cursor does not belong to the form, so a test that changed it would pass it on to
    // the next one.
    forms::SetScreenCursor(forms::Cursor::Default);
  }
  // `before` runs during construction, early enough for an OnCreate set in it to be called. It is
  // moved into the form, and what it captures must live as long as the handlers do.
  TestForm* Make(std::function<void(TestForm&)> before = {}) {
    form = new TestForm(std::move(before));
    form->deleted = &deleted;
    return form;
  }
  TestForm* form = nullptr;
  bool deleted = false;
};

// Sends characters straight to the window procedure, without key messages or focus. A '\b'
// therefore arrives as the character that Backspace would produce.
void Type(HWND edit, const wchar_t* keys) {
  for (const wchar_t* k = keys; *k; ++k) SendMessageW(edit, WM_CHAR, *k, 1);
}

// Asks the window and not the control object, so a difference between the two would show. At most
// 255 characters are read.
std::wstring WindowText(HWND h) {
  wchar_t buf[256] = {};
  GetWindowTextW(h, buf, 256);
  return buf;
}

TEST_F(FormTest, LatchButtonFlipsBeforeOnClick) {
  Make();
  std::vector<std::pair<bool, LRESULT>> seen;
  form->Latch.OnClick = [&] {
    // Read inside the handler, because the point is the order: both the object and the window must
    // already have the new state when OnClick runs.
    seen.emplace_back(form->Latch.Down(), SendMessageW(form->Latch.Handle(), BM_GETCHECK, 0, 0));
  };
  SendMessageW(form->Latch.Handle(), BM_CLICK, 0, 0);
  SendMessageW(form->Latch.Handle(), BM_CLICK, 0, 0);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], std::make_pair(true, LRESULT{BST_CHECKED}));
  EXPECT_EQ(seen[1], std::make_pair(false, LRESULT{BST_UNCHECKED}));
}

TEST_F(FormTest, LatchButtonFlipsOnMouseAndSpace) {
  Make();
  std::vector<bool> seen;
  form->Latch.OnClick = [&] { seen.push_back(form->Latch.Down()); };
  HWND b = form->Latch.Handle();
  SendMessageW(b, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  // Press and release at the same point inside the button make one click; the Space key pressed
  // and released makes the second, which flips the state back.
  SendMessageW(b, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  SetFocus(b);
  SendMessageW(b, WM_KEYDOWN, VK_SPACE, 0x00390001);
  SendMessageW(b, WM_KEYUP, VK_SPACE, 0xC0390001);
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST_F(FormTest, DisabledLatchButtonIgnoresClicks) {
  Make();
  int clicks = 0;
  form->Latch.OnClick = [&] { ++clicks; };
  form->Latch.SetEnabled(false);
  SendMessageW(form->Latch.Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(form->Latch.Down());
  // The click after enabling shows that nothing but the disabled state held back the first one.
  form->Latch.SetEnabled(true);
  SendMessageW(form->Latch.Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(clicks, 1);
}

TEST_F(FormTest, LatchButtonSetDownAndSetCheckFireNoClick) {
  Make();
  int clicks = 0;
  form->Latch.OnClick = [&] { ++clicks; };
  form->Latch.SetDown(true);
  EXPECT_EQ(SendMessageW(form->Latch.Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);
  // The state is changed behind the object's back, through the window, and Down has to follow it.
  SendMessageW(form->Latch.Handle(), BM_SETCHECK, BST_UNCHECKED, 0);
  EXPECT_FALSE(form->Latch.Down());
  EXPECT_EQ(clicks, 0);
  // A handler that throws ends there; the next click still works.
  form->Latch.OnClick = [&] {
    ++clicks;
    throw std::runtime_error("handler failed");
  };
  SendMessageW(form->Latch.Handle(), BM_CLICK, 0, 0);
  SendMessageW(form->Latch.Handle(), BM_CLICK, 0, 0);
  // The state flips before the handler is called, so the exception does not undo it: two clicks
  // turn it on and off again, and neither exception leaves SendMessageW.
  EXPECT_EQ(clicks, 2);
  EXPECT_FALSE(form->Latch.Down());
}

TEST_F(FormTest, MaskEditTakesKeystrokesThroughTheMask) {
  Make();
  HWND edit = form->Mask.Handle();
  EXPECT_EQ(WindowText(edit), L"00:00:00:000000");
  SendMessageW(edit, EM_SETSEL, 0, 0);
  Type(edit, L"1x2");
  EXPECT_EQ(form->Mask.Text(), L"12:00:00:000000");
  DWORD start = 0, end = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 3u);  // past the literal
  // Starts at position 3: 3 and 4 fill the second pair, the colon and the space are refused, and 5
  // goes to position 6 after the caret has stepped over the literal.
  Type(edit, L"3:4 5");
  EXPECT_EQ(form->Mask.Text(), L"12:34:50:000000");
  // The first Backspace clears the 5 at position 6, the second skips the colon at 5 and clears the
  // 4 at position 4.
  Type(edit, L"\b\b");  // the second steps back over the literal
  EXPECT_EQ(form->Mask.Text(), L"12:30:00:000000");
  SendMessageW(edit, EM_SETSEL, 0, 0);
  SendMessageW(edit, WM_KEYDOWN, VK_DELETE, 1);
  EXPECT_EQ(form->Mask.Text(), L"02:30:00:000000");
  form->Mask.SetText(L"ab:cd:ef:123456");
  EXPECT_EQ(form->Mask.Text(), L"00:00:00:123456");
  // Text set from outside the class goes through the mask as well: two digits are filled up to the
  // full 15 positions.
  SetWindowTextW(edit, L"99");  // automation writing directly
  EXPECT_EQ(form->Mask.Text(), L"99:00:00:000000");
}

TEST_F(FormTest, MaskEditRefusesPastedLetters) {
  Make();
  HWND edit = form->Mask.Handle();
  auto putClipboard = [&](const wchar_t* text) {
    // A failing ASSERT returns from this lambda only, not from the test.
    ASSERT_TRUE(OpenClipboard(form->Handle()));
    EmptyClipboard();
    const size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
    // The clipboard requires movable global memory. The size counts the closing null, which
    // CF_UNICODETEXT needs.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes);
    memcpy(GlobalLock(mem), text, bytes);
    GlobalUnlock(mem);
    // From here on the system owns the block, so it is not freed in this function.
    SetClipboardData(CF_UNICODETEXT, mem);
    CloseClipboard();
  };
  putClipboard(L"12ab");
  // Setting the caret to the start matters because a paste goes in at the selection.
  SendMessageW(edit, EM_SETSEL, 0, 0);
  SendMessageW(edit, WM_PASTE, 0, 0);
  EXPECT_EQ(form->Mask.Text(), L"00:00:00:000000");
  putClipboard(L"01:30");
  SendMessageW(edit, EM_SETSEL, 0, 0);
  SendMessageW(edit, WM_PASTE, 0, 0);
  EXPECT_EQ(form->Mask.Text(), L"01:30:00:000000");
}

TEST_F(FormTest, F1InAChildAsksTheFormForHelp) {
  int helps = 0;
  WORD command = 0;
  LONG_PTR data = 0;
  Make([&](TestForm& f) {
    f.OnHelp = [&](WORD c, LONG_PTR d, bool& callHelp) {
      ++helps;
      command = c;
      data = d;
      callHelp = false;
      return false;
    };
  });
  HWND edit = form->Mask.Handle();
  SetFocus(edit);
  ASSERT_EQ(GetFocus(), edit);
  // The low word is the repeat count and the scan code starts at bit 16, as for a real key press.
  // The release below adds bits 30 and 31.
  const LPARAM down = 1 | (MapVirtualKeyW(VK_F1, MAPVK_VK_TO_VSC) << 16);
  // Posted and not sent, so that the key passes through the message loop that PumpFor runs.
  PostMessageW(edit, WM_KEYDOWN, VK_F1, down);
  PostMessageW(edit, WM_KEYUP, VK_F1, down | (3u << 30));
  PumpFor(300, [&] { return helps > 0; });
  // The wait before this ends with the first request. Pumping on for a moment gives a second one,
  // from the key release for example, the time to show up in the count.
  PumpFor(50);
  EXPECT_EQ(helps, 1);
  EXPECT_EQ(command, HELP_CONTEXT);
  EXPECT_EQ(data, 7);
  // Help asked for by automation reaches the form too.
  HELPINFO info{};
  info.cbSize = sizeof(info);
  info.iContextType = HELPINFO_WINDOW;
  info.hItemHandle = edit;
  // Sent to a different control than the one named in the structure; the request must climb from
  // there to the form all the same.
  SendMessageW(form->Latch.Handle(), WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(helps, 2);
}

TEST_F(FormTest, TabMovesAmongTheTabStops) {
  Make();
  SetFocus(form->Latch.Handle());
  SendMessageW(form->Latch.Handle(), WM_KEYDOWN, VK_TAB, 0x000F0001);
  EXPECT_EQ(GetFocus(), form->Mask.Handle());
  // A real Tab press also yields this character. It must not reach the mask as input or move the
  // caret's text.
  SendMessageW(form->Mask.Handle(), WM_CHAR, L'\t', 0x000F0001);
  EXPECT_EQ(form->Mask.Text(), L"00:00:00:000000");
  SendMessageW(form->Mask.Handle(), WM_KEYDOWN, VK_TAB, 0x000F0001);
  // The second Tab leads back to the latch button, so the order closes into a circle over these
  // two controls.
  EXPECT_EQ(GetFocus(), form->Latch.Handle());
}

TEST_F(FormTest, NotificationsOfNestedChildrenReachTheControl) {
  Make();
  // The latch button lies in a group box inside a panel: its BN_CLICKED and
  // WM_DRAWITEM go to the group box first.
  int clicks = 0;
  form->Latch.OnClick = [&] { ++clicks; };
  SendMessageW(form->Latch.Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(GetParent(form->Latch.Handle()), form->Box.Handle());
  EXPECT_EQ(GetParent(form->Box.Handle()), form->Pan.Handle());
  EXPECT_EQ(GetParent(form->Pan.Handle()), form->Handle());
  // A colour request the group box receives is answered by the label.
  HDC dc = GetDC(form->Name.Handle());
  // The window receiving the message is the parent, and the last parameter names the child that is
  // asking. The answer has two parts: the brush returned, and the text colour set on the device
  // context.
  const LRESULT brush = SendMessageW(form->Box.Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                     reinterpret_cast<LPARAM>(form->Name.Handle()));
  EXPECT_NE(brush, 0);
  EXPECT_EQ(GetTextColor(dc), RGB(255, 255, 255));
  ReleaseDC(form->Name.Handle(), dc);
}

TEST_F(FormTest, OwnMessagesReachTheForm) {
  std::vector<UINT> seen;
  Make();
  form->onMessage = [&](TestForm&, UINT msg, WPARAM, LPARAM, LRESULT& r) {
    if (msg == WM_USER || (msg >= WM_APP && msg < WM_APP + 64)) {
      seen.push_back(msg);
      // `r` becomes the result of SendMessageW because the hook returns true; with false the
      // message would be left to the form's own handling.
      r = 42;
      return true;
    }
    return false;
  };
  EXPECT_EQ(SendMessageW(form->Handle(), WM_USER, 5, 0), 42);
  EXPECT_EQ(SendMessageW(form->Handle(), WM_APP + 63, 0, 0), 42);
  EXPECT_EQ(seen, (std::vector<UINT>{WM_USER, WM_APP + 63}));
}

TEST_F(FormTest, ClientSizeFollowsTheDpi) {
  Make();
  RECT r;
  GetClientRect(form->Handle(), &r);
  // The design size is 200 by 150 and applies to the client area, so borders and caption come on
  // top of it.
  EXPECT_EQ(r.right, form->Scale(200));
  EXPECT_EQ(r.bottom, form->Scale(150));
  EXPECT_TRUE(GetWindowLongPtrW(form->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  const LONG_PTR style = GetWindowLongPtrW(form->Handle(), GWL_STYLE);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
}

TEST_F(FormTest, DestroyedInsideItsOwnHandlerIsFreedAfterTheOutermostDispatch) {
  Make([](TestForm& f) {
    f.OnClose = [](forms::CloseAction& a) { a = forms::CloseAction::Free; };
  });
  // Starts as true so that the check fails if the handler does not get as far as writing it.
  bool deletedInside = true;
  bool touchedAfterDestroy = false;
  // The running lambda is stored in the form itself. Freeing the form during the inner close would
  // destroy the lambda and `self` while both are in use, so the object has to last until the outer
  // message returns.
  form->onMessage = [&](TestForm& self, UINT msg, WPARAM, LPARAM, LRESULT&) {
    if (msg == WM_APP) {
      SendMessageW(self.Handle(), WM_APP + 1, 0, 0);  // nested: closes the form
      // Runs the message queue while the window is already destroyed and the outer message is
      // still open. This must not be taken for the moment to free the form.
      forms::ProcessMessages();
      deletedInside = deleted;
      // The window is gone, the object is not: controls are harmless no-ops.
      self.Latch.SetCaption(L"late");
      self.Mask.SetText(L"1");
      self.Status.SetPanelText(0, L"late");
      touchedAfterDestroy = self.Handle() == nullptr && self.Mask.Handle() == nullptr;
      return true;
    }
    if (msg == WM_APP + 1) {
      // Left in the queue on purpose, addressed to a window that the next line destroys.
      PostMessageW(self.Handle(), WM_APP + 2, 0, 0);
      SendMessageW(self.Handle(), WM_CLOSE, 0, 0);
      return true;
    }
    return false;
  };
  // Kept apart because the form cannot be asked for its handle after the next call.
  HWND hwnd = form->Handle();
  SendMessageW(hwnd, WM_APP, 0, 0);
  EXPECT_FALSE(deletedInside);
  EXPECT_TRUE(touchedAfterDestroy);
  EXPECT_TRUE(deleted);
  EXPECT_FALSE(IsWindow(hwnd));
  // The object is gone, and TearDown would otherwise destroy it a second time.
  form = nullptr;
}

TEST_F(FormTest, FreedFormLeavesNoFontsOrBrushes) {
  Make();
  auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(form->Mask.Handle(), WM_GETFONT, 0, 0));
  auto formFont = reinterpret_cast<HGDIOBJ>(SendMessageW(form->Name.Handle(), WM_GETFONT, 0, 0));
  HDC dc = GetDC(form->Name.Handle());
  auto brush = reinterpret_cast<HGDIOBJ>(SendMessageW(form->Box.Handle(), WM_CTLCOLORSTATIC,
                                                      reinterpret_cast<WPARAM>(dc),
                                                      reinterpret_cast<LPARAM>(form->Mask.Handle())));
  ReleaseDC(form->Name.Handle(), dc);
  // Shows that the handles are live objects first; without this, a result of 0 after the form is
  // freed would prove nothing.
  ASSERT_EQ(GetObjectType(font), static_cast<DWORD>(OBJ_FONT));
  ASSERT_EQ(GetObjectType(formFont), static_cast<DWORD>(OBJ_FONT));
  ASSERT_EQ(GetObjectType(brush), static_cast<DWORD>(OBJ_BRUSH));
  DestroyForm(form);
  form = nullptr;
  EXPECT_TRUE(deleted);
  // GetObjectType gives 0 for a handle that no longer names an object.
  EXPECT_EQ(GetObjectType(font), 0u);
  EXPECT_EQ(GetObjectType(formFont), 0u);
  EXPECT_EQ(GetObjectType(brush), 0u);
}

TEST_F(FormTest, CloseQueryCanRefuseAndHideIsTheDefault) {
  bool allow = false;
  // `allow` is captured by reference, so the later change in the test decides the second close
  // without a new handler.
  Make([&](TestForm& f) { f.OnCloseQuery = [&](bool& canClose) { canClose = allow; }; });
  form->Show();
  SendMessageW(form->Handle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindowVisible(form->Handle()));
  allow = true;
  SendMessageW(form->Handle(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindowVisible(form->Handle()));
  // No OnClose handler is set, so closing only hides the window and the object remains for
  // TearDown.
  EXPECT_FALSE(deleted);
}

TEST_F(FormTest, DeletingAFormDirectlyRunsNoEvents) {
  int destroys = 0;
  Make([&](TestForm& f) { f.OnDestroy = [&] { ++destroys; }; });
  HWND hwnd = form->Handle();
  // Deleted directly instead of through DestroyForm. The window has to go with the object, but
  // OnDestroy stays silent.
  delete form;
  form = nullptr;
  EXPECT_TRUE(deleted);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(destroys, 0);
}

TEST_F(FormTest, FailingOnCreateFailsTheConstruction) {
  bool ran = false;
  // The exception has to come out of `new` unchanged. The fixture's form stays null, as no object
  // was completed.
  EXPECT_THROW(
      {
        auto* f = new TestForm([&](TestForm& t) {
          t.OnCreate = [&] {
            ran = true;
            throw std::runtime_error("no");
          };
        });
        (void)f;
      },
      std::runtime_error);
  EXPECT_TRUE(ran);
  // A failed construction must not leave its window behind, and looking it up by class finds one
  // that has no object any more.
  EXPECT_EQ(FindWindowW(L"PradelinFormsTest", nullptr), nullptr);  // a class of this program only
}

TEST_F(FormTest, StatusPanelsAreIndexChecked) {
  Make();
  ASSERT_EQ(form->Status.PanelCount(), 2u);
  form->Status.SetPanelText(1, L"two");
  EXPECT_EQ(form->Status.PanelText(1), L"two");
  wchar_t buf[32] = {};
  // Read from the status bar window as well, because PanelText could be answered from a stored
  // copy alone.
  SendMessageW(form->Status.Handle(), SB_GETTEXTW, 1, reinterpret_cast<LPARAM>(buf));
  EXPECT_STREQ(buf, L"two");
  // With two panels the highest valid index is 1, so 2 is the first to be refused, both for
  // writing and for reading.
  EXPECT_THROW(form->Status.SetPanelText(2, L"x"), std::out_of_range);
  EXPECT_THROW(form->Status.PanelText(5), std::out_of_range);
}

TEST_F(FormTest, ScreenCursorCoversTheForm) {
  Make();
  forms::SetScreenCursor(forms::Cursor::HourGlass);
  EXPECT_EQ(forms::ScreenCursor(), forms::Cursor::HourGlass);
  // Imitates the mouse moving over the client area. TRUE tells the system that the cursor has been
  // set and that it must not choose another.
  EXPECT_EQ(SendMessageW(form->Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(form->Handle()),
                         MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
            TRUE);
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_WAIT));
  forms::SetScreenCursor(forms::Cursor::Default);
  // No cursor message is sent in between, so going back to the default has to change the visible
  // cursor at once.
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
}

}  // namespace
