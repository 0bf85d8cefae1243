#pragma once

#include <string>
#include <vector>

#include "gui/vcl/Control.h"

namespace vindrel {

// The system colours the window definition names.
enum class TColor { clBtnFace, clWindow, clWindowText, clBtnShadow, clBtnHighlight };

enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };

// A top-level window: caption, client size, a fixed or sizeable frame, its frame buttons, the
// font every control in it uses, and its background colour. Shown centred on the primary screen
// by its outer size. A derived form builds its controls in its constructor.
class TForm : public TWinControl {
 public:
  explicit TForm(std::string name);
  ~TForm() override;

  void SetCaption(const std::string& caption);
  const std::string& Caption() const { return caption_; }
  std::string AccessibleName() const override { return caption_; }
  void SetClientSize(int width, int height);
  int ClientWidth() const { return client_width_; }
  int ClientHeight() const { return client_height_; }
  // A fixed frame: the user cannot resize the window.
  void SetFixedFrame(bool fixed);
  bool FixedFrame() const { return fixed_frame_; }
  void SetBorderIcons(unsigned icons);  // TBorderIcon bits
  unsigned BorderIcons() const { return border_icons_; }
  // height < 0: the character height in pixels, as the window definition stores it.
  void SetFont(const std::string& name, int height);
  void SetColor(TColor color);

  // Shows the window (centred on the primary screen on its first showing).
  void Show();
  void Close();
  bool Visible() const;

  // The focusable controls in the order Tab moves through them: each parent's children by their
  // TabOrder, a container's children in its place.
  std::vector<TControl*> TabChain();

  // After a click: brings every control up to date (TControl::Synchronize).
  void SynchronizeControls();

 private:
  void ApplyTabChain();  // backend

  std::string caption_;
  int client_width_ = 0, client_height_ = 0;
  bool fixed_frame_ = false;
  unsigned border_icons_ = biSystemMenu | biMinimize | biMaximize;
};

}  // namespace vindrel
