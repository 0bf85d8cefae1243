#pragma once

#include <memory>
#include <string>
#include <vector>

namespace vindrel {

class TControlImpl;  // the platform widget behind a control; each backend defines its own
class TWinControl;
class TForm;

// A visible part of a window: a name, a place inside its parent (left, top, width, height in
// pixels at 96 dpi) and a position in the parent's tab order. A control is created inside its
// parent and must be destroyed before it. The platform widget is reached only by the backend.
class TControl {
 public:
  virtual ~TControl();
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  const std::string& Name() const { return name_; }
  TWinControl* Parent() const { return parent_; }
  // The window the control sits in; a form is its own.
  TForm* Form();

  void SetBounds(int left, int top, int width, int height);
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // Position among the parent's focusable children, counted from 0; -1 for a control that
  // never takes the focus.
  void SetTabOrder(int order) { tab_order_ = order; }
  int TabOrder() const { return tab_order_; }

  // Brings what the control shows up to date after an operation changed its data without
  // drawing (the grid, the editors). Called after every delivered click.
  virtual void Synchronize() {}

  TControlImpl& Impl() const { return *impl_; }

  // The name assistive technology (a screen reader) knows the control by: its caption where it
  // has one; a control without one (the grid, the editors, the gauges) is named by the caption
  // of the group box it sits in.
  virtual std::string AccessibleName() const;

 protected:
  TControl(TWinControl* parent, std::string name);
  // Called by the backend's constructor of each control class, once, with its widget.
  void AttachImpl(std::unique_ptr<TControlImpl> impl);
  // Called by the backend after a change of the caption: the control and the controls inside
  // it show their accessible names anew.
  void CaptionChanged();

 private:
  void PlaceWidget();         // backend: moves the widget to the stored bounds
  void ShowAccessibleName();  // backend: hands AccessibleName to the widget, where it keeps one

  std::string name_;
  TWinControl* parent_;
  struct ImplDeleter {
    void operator()(TControlImpl* impl) const;  // backend
  };
  std::unique_ptr<TControlImpl, ImplDeleter> impl_;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  int tab_order_ = -1;
};

// A control that holds other controls (a form, a group box).
class TWinControl : public TControl {
 public:
  const std::vector<TControl*>& Controls() const { return controls_; }
  // The children that take the focus (tab order >= 0), by tab order; equal orders keep
  // creation order.
  std::vector<TControl*> TabOrderedControls() const;

 protected:
  using TControl::TControl;

 private:
  friend class TControl;
  std::vector<TControl*> controls_;  // in creation order
};

}  // namespace vindrel
