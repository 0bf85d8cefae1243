#pragma once

#include <functional>
#include <string>

#include "gui/vcl/Control.h"

namespace vindrel {

// A push button. A click, by mouse or keyboard, runs OnClick through TApplication::DeliverClick:
// a failure that leaves the handler goes to the error box and the window goes on. The hint is
// kept but never shown (the window shows no tooltips).
class TButton : public TControl {
 public:
  using TNotifyEvent = std::function<void(TControl* sender)>;

  TButton(TWinControl* parent, std::string name);
  ~TButton() override;

  void SetCaption(const std::string& caption);
  const std::string& Caption() const { return caption_; }
  std::string AccessibleName() const override { return caption_; }
  void SetHint(std::string hint) { hint_ = std::move(hint); }
  const std::string& Hint() const { return hint_; }

  TNotifyEvent OnClick;
  // What the platform calls when the user clicks.
  void Click();

 private:
  std::string caption_;
  std::string hint_;
};

}  // namespace vindrel
