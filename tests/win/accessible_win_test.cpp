// The window as a Windows screen reader asks for it (Microsoft Active Accessibility, under wine
// on Xvfb): each control's accessible object, got as a screen reader gets it
// (AccessibleObjectFromWindow), says the control's Swedish name; the editors are editable text
// whose value is the caret's line, with a caret object at the caret's place; the gauges are
// progress bars whose value is the percentage they show.
#include <windows.h>

#include <Scintilla.h>
#include <gtest/gtest.h>
#include <oleacc.h>

#include <string>

#include "support/WinWindowUnderTest.h"

namespace vindrel {
namespace {

using test::Handle;

// An object of a window, released at the end.
class Object {
 public:
  // The call's result isn't kept: a failure shows only as object_ staying null, which operator
  // bool reports. Name, Value, Role and Location use the pointer unchecked, so test the object
  // first.
  Object(HWND window, LONG id) {
    AccessibleObjectFromWindow(window, DWORD(id), __uuidof(IAccessible),
                               reinterpret_cast<void**>(&object_));
  }
  ~Object() {
    if (object_) object_->Release();
  }
  explicit operator bool() const { return object_ != nullptr; }

  std::wstring Name() const { return Text(&IAccessible::get_accName); }
  std::wstring Value() const { return Text(&IAccessible::get_accValue); }
  // A role may also come back as a string; that, like a failed call, gives -1, which equals no
  // ROLE_SYSTEM constant.
  long Role() const {
    VARIANT role;
    VariantInit(&role);
    if (object_->get_accRole(Self(), &role) != S_OK || role.vt != VT_I4) return -1;
    return role.lVal;
  }
  // accLocation gives a corner and a size in screen coordinates; adding them yields edges that
  // compare directly with GetWindowRect. A failure gives an all-zero rectangle, which has no
  // height.
  RECT Location() const {
    long left = 0, top = 0, width = 0, height = 0;
    if (object_->accLocation(&left, &top, &width, &height, Self()) != S_OK) return RECT{};
    return RECT{left, top, left + width, top + height};
  }

 private:
  // CHILDID_SELF asks about the object itself, not one of its child elements.
  static VARIANT Self() {
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    return self;
  }
  // Name and Value share this because both getters have the same signature. "(none)" keeps a
  // missing text apart from an empty one, which the editor test expects on a blank line. The
  // caller owns the BSTR, so it is freed once copied.
  std::wstring Text(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*)) const {
    BSTR text = nullptr;
    if ((object_->*get)(Self(), &text) != S_OK || text == nullptr) return L"(none)";
    std::wstring result(text, SysStringLen(text));
    SysFreeString(text);
    return result;
  }

  IAccessible* object_ = nullptr;
};

class AccessibleTest : public ::testing::Test {
 protected:
  // The window is a member, so it is built before this runs and destroyed after TearDown. Each
  // Object is local to a test body and so is released before CoUninitialize.
  void SetUp() override { CoInitialize(nullptr); }
  void TearDown() override { CoUninitialize(); }

  test::WindowUnderTest window_;
  // Bound from window_, so it must stay declared after it.
  TForm1& form_ = window_.Form();
};

TEST_F(AccessibleTest, EveryControlSaysItsSwedishName) {
  const std::pair<TControl*, std::wstring> controls[] = {
      {&form_.GroupBox1, L"Lista"},
      {&form_.Button2, L"\u00d6ppna listfil"},
      {&form_.Lista, L"Lista"},
      {&form_.GroupBox2, L"Skriptmall"},
      {&form_.Button3, L"\u00d6ppna skriptmall"},
      {&form_.Button5, L"Spara skriptmall"},
      {&form_.SkriptMall, L"Skriptmall"},
      {&form_.GroupBox3, L"Skript"},
      {&form_.Button4, L"Generera skript"},
      {&form_.Button6, L"Spara skript"},
      {&form_.Skript, L"Skript"},
  };
  for (const auto& [control, name] : controls) {
    const Object object(Handle(*control), OBJID_CLIENT);
    // ASSERT, not EXPECT: the next line would call through a null pointer.
    ASSERT_TRUE(object) << control->Name();
    EXPECT_EQ(object.Name(), name) << control->Name();
  }
}

TEST_F(AccessibleTest, TheGaugesAreProgressBarsWithTheirPercentage) {
  const std::pair<TGauge*, std::wstring> gauges[] = {{&form_.Gauge2, L"Lista"},
                                                     {&form_.Gauge1, L"Skript"}};
  for (const auto& [gauge, name] : gauges) {
    // 405 of 1000 is 40.5 percent, which must read as 40%, not 41%.
    gauge->Model().SetMaxValue(1000);
    gauge->Model().SetProgress(405);
    const Object object(Handle(*gauge), OBJID_CLIENT);
    ASSERT_TRUE(object) << gauge->Name();
    EXPECT_EQ(object.Role(), ROLE_SYSTEM_PROGRESSBAR) << gauge->Name();
    EXPECT_EQ(object.Name(), name) << gauge->Name();
    EXPECT_EQ(object.Value(), L"40%") << gauge->Name();
  }
}

TEST_F(AccessibleTest, TheEditorsAreEditableTextWithTheCaretsLineAsValue) {
  const HWND editor = Handle(form_.Skript);
  // One byte per character, so the lines start at 0, 10, 20 and 22: "echo " plus three letters is
  // 8 bytes, and each line end adds 2. Caret 12 is inside the second line, 20 on the blank one,
  // and 27 at the very end of the text.
  SetWindowTextA(editor, "echo \xe5\xe4\xf6\r\ncopy a b\r\n\r\nrad 4");
  struct Case {
    WPARAM caret;
    std::wstring line;
  } cases[] = {{0, L"echo \u00e5\u00e4\u00f6"},
               {12, L"copy a b"},
               {20, L""},
               {22, L"rad 4"},
               {27, L"rad 4"}};
  for (const Case& c : cases) {
    SendMessageA(editor, SCI_GOTOPOS, c.caret, 0);
    // Fetched anew after each caret move.
    const Object object(editor, OBJID_CLIENT);
    ASSERT_TRUE(object);
    EXPECT_EQ(object.Role(), ROLE_SYSTEM_TEXT);
    EXPECT_EQ(object.Value(), c.line) << "caret at " << c.caret;
  }
}

TEST_F(AccessibleTest, TheEditorsCaretIsWhereTheCaretIs) {
  const HWND editor = Handle(form_.Skript);
  SetWindowTextA(editor, "rad 1\r\nrad 2\r\nrad 3");
  // The caret object stands for the system caret, which belongs to the window with the focus, so
  // the focus is set and its messages handled before the object is asked for.
  SetFocus(editor);
  test::PumpMessages();
  RECT window{};
  GetWindowRect(editor, &window);
  RECT previous{};
  for (const WPARAM caret : {0, 7, 14}) {  // the start of each line
    SendMessageA(editor, SCI_GOTOPOS, caret, 0);
    const Object object(editor, OBJID_CARET);
    ASSERT_TRUE(object);
    EXPECT_EQ(object.Role(), ROLE_SYSTEM_CARET);
    const RECT place = object.Location();
    EXPECT_GT(place.bottom, place.top);
    EXPECT_TRUE(place.left >= window.left && place.right <= window.right &&
                place.top >= window.top && place.bottom <= window.bottom);
    if (caret > 0) {
      // Exact equality means the caret is as tall as a line, with no gap between lines. The first
      // pass has no earlier place to compare with.
      EXPECT_EQ(place.top, previous.bottom) << "the caret one line lower";
      // Each caret is at column 0, so only the height may change.
      EXPECT_EQ(place.left, previous.left);
    }
    previous = place;
  }
}

}  // namespace
}  // namespace vindrel
