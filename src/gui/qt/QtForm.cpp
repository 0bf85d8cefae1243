// The Qt side of TForm: a top-level QWidget with a fixed client area, centred on the primary
// screen by its outer size when first shown.
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "gui/qt/ControlImpl.h"
#include "gui/qt/SystemColors.h"
#include "gui/qt/WindowFont.h"
#include "gui/vcl/Form.h"

namespace vindrel {

namespace {

// Left and top that centre the window's outer rectangle on the primary screen, never above or
// left of the screen's corner.
void CentreOnPrimaryScreen(QWidget* window) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->geometry();
  const QSize outer = window->frameGeometry().size();
  const int left = std::max(0, (area.width() - outer.width()) / 2);
  const int top = std::max(0, (area.height() - outer.height()) / 2);
  window->move(area.left() + left, area.top() + top);
}

class FormWidget : public QWidget {
 public:
  FormWidget() { setAttribute(Qt::WA_DeleteOnClose, false); }

 protected:
  void showEvent(QShowEvent* event) override {
    QWidget::showEvent(event);
    if (placed_) return;
    placed_ = true;
    CentreOnPrimaryScreen(this);
    outer_ = frameGeometry().size();
    // The window manager adds the frame only after the window is mapped, and Qt learns of it
    // without always telling the window by an event: look again for a few seconds as well.
    watch_.setInterval(50);
    QObject::connect(&watch_, &QTimer::timeout, this, [this] {
      if (++watched_ >= kWatchTicks) watch_.stop();
      PlaceByOuterSize();
    });
    watch_.start();
  }

  bool event(QEvent* event) override {
    const bool handled = QWidget::event(event);
    if (placed_) PlaceByOuterSize();
    return handled;
  }

 private:
  static constexpr int kWatchTicks = 100;  // 5 s

  // Each time the outer size changes, place the window once more by the new size. A fixed
  // window's outer size changes only as the window manager's frame arrives or settles, never by
  // the user's moves, which are left alone.
  void PlaceByOuterSize() {
    if (frameGeometry().size() == outer_) return;
    outer_ = frameGeometry().size();
    CentreOnPrimaryScreen(this);
  }

  bool placed_ = false;
  QSize outer_;  // the outer size the window was last placed by
  QTimer watch_;
  int watched_ = 0;
};

QWidget* FormWidgetOf(const TForm& form) {
  return form.Impl().Widget();
}

void ApplyWindowFlags(QWidget* w, bool fixed, unsigned icons) {
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (icons & biSystemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (icons & biMinimize) flags |= Qt::WindowMinimizeButtonHint;
  if ((icons & biMaximize) && !fixed) flags |= Qt::WindowMaximizeButtonHint;
  const bool visible = w->isVisible();
  w->setWindowFlags(flags);
  if (visible) w->show();
}

}  // namespace

TForm::TForm(std::string name) : TWinControl(nullptr, std::move(name)) {
  auto* w = new FormWidget;
  w->setObjectName(QString::fromStdString(Name()));
  w->setAttribute(Qt::WA_AlwaysShowToolTips, false);
  AttachImpl(std::make_unique<TControlImpl>(w));
  ApplyWindowFlags(w, fixed_frame_, border_icons_);
}

TForm::~TForm() = default;

void TForm::SetCaption(const std::string& caption) {
  caption_ = caption;
  FormWidgetOf(*this)->setWindowTitle(QString::fromUtf8(caption.c_str()));
}

void TForm::SetClientSize(int width, int height) {
  client_width_ = width;
  client_height_ = height;
  QWidget* w = FormWidgetOf(*this);
  if (fixed_frame_) {
    w->setFixedSize(width, height);
  } else {
    w->resize(width, height);
  }
}

void TForm::SetFixedFrame(bool fixed) {
  fixed_frame_ = fixed;
  QWidget* w = FormWidgetOf(*this);
  if (fixed) {
    w->setFixedSize(client_width_, client_height_);
  } else {
    w->setMinimumSize(0, 0);
    w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
  ApplyWindowFlags(w, fixed_frame_, border_icons_);
}

void TForm::SetBorderIcons(unsigned icons) {
  border_icons_ = icons;
  ApplyWindowFlags(FormWidgetOf(*this), fixed_frame_, border_icons_);
}

void TForm::SetFont(const std::string& name, int height) {
  FormWidgetOf(*this)->setFont(WindowFont(name, height));
}

void TForm::SetColor(TColor color) {
  QWidget* w = FormWidgetOf(*this);
  QPalette palette = w->palette();
  palette.setColor(QPalette::Window, SystemColor(palette, color));
  w->setPalette(palette);
  w->setAutoFillBackground(true);
}

void TForm::Show() {
  ApplyTabChain();
  FormWidgetOf(*this)->show();
}

void TForm::Close() {
  FormWidgetOf(*this)->close();
}

bool TForm::Visible() const {
  return FormWidgetOf(*this)->isVisible();
}

void TForm::ApplyTabChain() {
  const std::vector<TControl*> chain = TabChain();
  for (std::size_t i = 1; i < chain.size(); ++i) {
    QWidget::setTabOrder(WidgetOf(*chain[i - 1]), WidgetOf(*chain[i]));
  }
}

}  // namespace vindrel
