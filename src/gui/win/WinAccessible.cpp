// The accessible objects of our controls' windows: a thin IAccessible over the system's
// standard one for the window, answering name, role and value from the control, and a caret
// object placed where the editor draws its caret.
#include "gui/win/WinAccessible.h"

#include <windows.h>

#include <commctrl.h>
#include <oleacc.h>

#include <optional>
#include <string>

#include "gui/win/ControlImpl.h"

namespace vindrel {

namespace {

// Together with AccessibleProc this identifies the subclass, so installing and removing must use
// the same value.
constexpr UINT_PTR kSubclassId = 0x41636373;  // any number of our own

// The first call measures and the second converts, both in the system's ANSI code page. An empty
// string measures 0 and skips the second call, giving an empty BSTR, not a null one; null comes
// back only when the allocation fails. Whoever receives the BSTR frees it.
BSTR WideString(const std::string& ansi) {
  const int size = MultiByteToWideChar(CP_ACP, 0, ansi.data(), int(ansi.size()), nullptr, 0);
  BSTR wide = SysAllocStringLen(nullptr, UINT(size));
  if (wide != nullptr && size > 0) {
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), int(ansi.size()), wide, size);
  }
  return wide;
}

// A query can name the object itself or one of its child elements. Our own answers are for the
// object itself; a query about a child goes on to the standard object.
bool IsSelf(const VARIANT& child) {
  return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

// The object: either the client area of a control's window or its caret. What it does not
// answer itself, the system's standard object for the same window and object answers.
class ControlAccessible final : public IAccessible {
 public:
  // Takes over the caller's reference to standard without adding one; the destructor gives it
  // back.
  ControlAccessible(HWND handle, LONG object_id, IAccessible* standard)
      : handle_(handle), object_id_(object_id), standard_(standard) {}

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    // One pointer serves all three, as IAccessible derives from IDispatch and that from IUnknown.
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    // Any other interface comes from the standard object itself, so calls made through it do not
    // pass through the overrides here.
    return standard_ ? standard_->QueryInterface(iid, out) : E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&references_);
    // The count is kept in a local because the member is gone after the delete.
    if (left == 0) delete this;
    return ULONG(left);
  }

  // IDispatch: through the standard object, which has the type information.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (standard_) return standard_->GetTypeInfoCount(count);
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
    return standard_ ? standard_->GetTypeInfo(index, locale, info) : E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override {
    return standard_ ? standard_->GetIDsOfNames(iid, names, count, locale, ids) : E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                                   DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                   UINT* arg_error) override {
    return standard_
               ? standard_->Invoke(id, iid, locale, flags, params, result, exception, arg_error)
               : E_NOTIMPL;
  }

  // IAccessible: what the control says of itself.
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (name == nullptr) return E_POINTER;
    // The caret's object keeps the standard name; the control's name belongs to its client area.
    // An empty name counts as none and falls through to the standard object.
    if (IsSelf(child) && Caret() == nullptr) {
      if (const TControl* control = ControlOf(handle_)) {
        const std::string own = control->AccessibleName();
        if (!own.empty()) {
          *name = WideString(own);
          return S_OK;
        }
      }
    }
    if (standard_) return standard_->get_accName(child, name);
    *name = nullptr;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (role == nullptr) return E_POINTER;
    // Zero stands for no role of our own: for a child element, for a control that leaves
    // AccessibleRole alone, and for a client object whose window no longer has a control. Each of
    // these is then answered by the standard object.
    const long own = !IsSelf(child) ? 0
                     : Caret()      ? ROLE_SYSTEM_CARET
                     : Impl()       ? Impl()->AccessibleRole()
                                    : 0;
    if (own != 0) {
      role->vt = VT_I4;
      role->lVal = own;
      return S_OK;
    }
    return standard_ ? standard_->get_accRole(child, role) : E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    if (value == nullptr) return E_POINTER;
    // Unlike the name, an empty value is an answer: a control that returns an empty string is
    // reported as empty, and only nullopt falls through to the standard object.
    if (IsSelf(child) && Caret() == nullptr && Impl() != nullptr) {
      if (const std::optional<std::string> own = Impl()->AccessibleValue()) {
        *value = WideString(*own);
        return S_OK;
      }
    }
    if (standard_) return standard_->get_accValue(child, value);
    *value = nullptr;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                        VARIANT child) override {
    if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) {
      return E_POINTER;
    }
    if (IsSelf(child) && Caret() != nullptr) {
      // Asked anew at each query, because the caret moves while a client holds the object. The
      // control gives edges and the interface wants sizes: left 100 and right 102 become left 100
      // and width 2.
      const std::optional<RECT> place = Caret()->CaretRect();
      // The control had a caret when the object was made but has none now, so the four outputs are
      // left unset.
      if (!place) return S_FALSE;
      *left = place->left;
      *top = place->top;
      *width = place->right - place->left;
      *height = place->bottom - place->top;
      return S_OK;
    }
    return standard_ ? standard_->accLocation(left, top, width, height, child) : E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    if (standard_) return standard_->get_accState(child, state);
    if (state == nullptr) return E_POINTER;
    state->vt = VT_I4;
    state->lVal = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    // The caret's parent is the client object of the same window. Asking the system for it sends
    // WM_GETOBJECT to that window again, so the parent found is the one AnswerGetObject supplies.
    if (object_id_ == OBJID_CARET) {
      return AccessibleObjectFromWindow(handle_, DWORD(OBJID_CLIENT), __uuidof(IDispatch),
                                        reinterpret_cast<void**>(parent));
    }
    return standard_ ? standard_->get_accParent(parent) : E_NOTIMPL;
  }

  // IAccessible: the rest as the standard object has it.
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    if (standard_) return standard_->get_accChildCount(count);
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    return standard_ ? standard_->get_accChild(child, out) : E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
    return standard_ ? standard_->get_accDescription(child, text) : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* text) override {
    return standard_ ? standard_->get_accHelp(child, text) : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
    return standard_ ? standard_->get_accHelpTopic(file, child, topic) : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* text) override {
    return standard_ ? standard_->get_accKeyboardShortcut(child, text) : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
    return standard_ ? standard_->get_accFocus(child) : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
    return standard_ ? standard_->get_accSelection(children) : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return standard_ ? standard_->get_accDefaultAction(child, action) : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    return standard_ ? standard_->accSelect(flags, child) : E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    return standard_ ? standard_->accNavigate(direction, start, end) : E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long left, long top, VARIANT* child) override {
    return standard_ ? standard_->accHitTest(left, top, child) : E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    return standard_ ? standard_->accDoDefaultAction(child) : E_NOTIMPL;
  }
  // The name comes from the control and cannot be set by a client.
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return standard_ ? standard_->put_accValue(child, value) : E_NOTIMPL;
  }

 private:
  // Private, so that the object can neither live on the stack nor be deleted from outside: Release
  // alone ends it.
  ~ControlAccessible() {
    if (standard_) standard_->Release();
  }
  // The control's backend while the window lives.
  const TControlImpl* Impl() const {
    // Looked up at every call and not stored, because a client may keep its reference after the
    // control and its window are gone. Null then sends the query on to the standard object.
    const TControl* control = ControlOf(handle_);
    return control ? &control->Impl() : nullptr;
  }
  // Answers two questions at once: non-null means that this is a caret object and that its control
  // still exists. A caret object whose control has gone therefore yields null, as a client object
  // does.
  const TControlImpl* Caret() const { return object_id_ == OBJID_CARET ? Impl() : nullptr; }

  HWND handle_;
  LONG object_id_;
  IAccessible* standard_;  // owned; may be null (a caret where the system has no object for it)
  // Starts at one for the creator, which AnswerGetObject gives up once the object has been handed
  // over.
  LONG references_ = 1;
};

LRESULT CALLBACK AccessibleProc(HWND handle, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                DWORD_PTR) {
  if (message == WM_GETOBJECT) {
    // Zero means that we have no object for this request; the message then goes on to the window's
    // earlier procedure.
    if (const LRESULT answer = AnswerGetObject(handle, wparam, lparam)) return answer;
  } else if (message == WM_NCDESTROY) {
    // WM_NCDESTROY is the last message a window gets, so the subclass is taken off here, and the
    // message is still passed on below.
    RemoveWindowSubclass(handle, AccessibleProc, kSubclassId);
  }
  return DefSubclassProc(handle, message, wparam, lparam);
}

}  // namespace

// Returns zero for whatever is not ours to answer. Otherwise it wraps the system's standard object
// in a ControlAccessible and returns the value that WM_GETOBJECT must give back.
LRESULT AnswerGetObject(HWND handle, WPARAM flags, LPARAM object_id) {
  // Object ids are negative 32-bit numbers, but the parameter has 64 bits in a 64-bit program and
  // may arrive without its sign: 0xFFFFFFFC must be cut to 32 bits to equal OBJID_CLIENT, which is
  // -4.
  const auto id = static_cast<LONG>(object_id);
  const TControl* control = ControlOf(handle);
  if (control == nullptr || (id != OBJID_CLIENT && id != OBJID_CARET)) return 0;
  // A control without a caret leaves the request to the system.
  if (id == OBJID_CARET && !control->Impl().CaretRect()) return 0;
  IAccessible* standard = nullptr;
  if (FAILED(CreateStdAccessibleObject(handle, id, __uuidof(IAccessible),
                                       reinterpret_cast<void**>(&standard)))) {
    // The client object leans on the standard one for its children, state and more, so without it
    // we do not answer. A caret can do without, as its role and place come from the control.
    if (id == OBJID_CLIENT) return 0;
    standard = nullptr;
  }
  auto* object = new ControlAccessible(handle, id, standard);
  const LRESULT answer = LresultFromObject(__uuidof(IAccessible), flags, object);
  // LresultFromObject holds what references it needs, so the creator's is dropped here. If it
  // failed, this is the last one, and the object goes, taking the standard object with it.
  object->Release();
  // A failure comes back as a negative error code; turned into zero, it makes AccessibleProc pass
  // the message on.
  return answer > 0 ? answer : 0;
}

// To be called on the thread that owns the window, as SetWindowSubclass does not work across
// threads. A second call for the same window does not stack a second handler, since procedure and
// id are the same.
void AnswerAccessibilityQueries(HWND handle) {
  SetWindowSubclass(handle, AccessibleProc, kSubclassId, 0);
}

}  // namespace vindrel
