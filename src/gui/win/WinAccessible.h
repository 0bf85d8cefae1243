#pragma once

#include <windows.h>

namespace vindrel {

// The accessible objects of our controls' windows, for screen readers (Microsoft Active
// Accessibility, which UI Automation also reads). Each control's window answers WM_GETOBJECT
// for its client area with the system's standard object for the window (CreateStdAccessibleObject),
// wrapped so that it says the control's name (TControl::AccessibleName) and, where the control
// has them, its own role and value (TControlImpl); for the caret (OBJID_CARET) of a control
// that has one, with an object of the caret's role at the caret's place on the screen.
// Answers 0 for any other object: the window's own handling goes on.
LRESULT AnswerGetObject(HWND handle, WPARAM flags, LPARAM object_id);

// Subclasses a control's window so that it answers WM_GETOBJECT as above.
void AnswerAccessibilityQueries(HWND handle);

}  // namespace vindrel
