// The Qt side of TForm: a top-level QWidget with a fixed client area, centred on the primary
// screen by its outer size when first shown and again whenever the window manager's frame
// changes that size.
#include <QAbstractNativeEventFilter>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>

#include "gui/qt/ControlImpl.h"
#include "gui/qt/ScreenPixels.h"
#include "gui/qt/SystemColors.h"
#include "gui/qt/WindowFont.h"
#include "gui/vcl/Form.h"

namespace vindrel {

namespace {

// Left and top that centre an outer rectangle of the given size on the primary screen, never
// above or left of the screen's corner.
void CentreOnPrimaryScreen(QWidget* window, QSize outer) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->geometry();
  const int left = std::max(0, (area.width() - outer.width()) / 2);
  const int top = std::max(0, (area.height() - outer.height()) / 2);
  const QPoint corner(area.left() + left, area.top() + top);
  // By the window system's own idea of the frame: the widget's may still be the one before the
  // window manager adopted the window.
  if (QWindow* handle = window->windowHandle()) {
    handle->setFramePosition(corner);
  } else {
    window->move(corner);
  }
}

// Tells its owner, once per turn of the event loop, that the window system reported something
// that may have changed a window's frame: the window manager drawing, replacing or adopting it
// (reparenting, a configure, a property such as _NET_FRAME_EXTENTS). Qt takes note of such a
// frame itself but does not always tell the widget by an event.
class FrameReports : public QAbstractNativeEventFilter {
 public:
  explicit FrameReports(std::function<void()> look) {
    pending_.setSingleShot(true);
    pending_.setInterval(0);
    QObject::connect(&pending_, &QTimer::timeout, std::move(look));
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
  ~FrameReports() override {
    if (auto* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
  }
  FrameReports(const FrameReports&) = delete;
  FrameReports& operator=(const FrameReports&) = delete;

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    // The X protocol's event codes (the low seven bits of an event's first byte).
    enum : std::uint8_t {
      kMapNotify = 19,
      kReparentNotify = 21,
      kConfigureNotify = 22,
      kPropertyNotify = 28
    };
    switch (static_cast<const std::uint8_t*>(message)[0] & 0x7f) {
      case kMapNotify:
      case kReparentNotify:
      case kConfigureNotify:
      case kPropertyNotify:
        if (!pending_.isActive()) pending_.start();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  QTimer pending_;
};

class FormWidget : public QWidget {
 public:
  FormWidget() { setAttribute(Qt::WA_DeleteOnClose, false); }

 protected:
  void showEvent(QShowEvent* event) override {
    QWidget::showEvent(event);
    if (placed_) return;
    placed_ = true;
    outer_ = OuterSize();
    CentreOnPrimaryScreen(this, outer_);
    // The window manager adds its frame after the window is mapped, or adopts the window later
    // when it starts after us; look again whenever the window system reports such a change.
    frame_reports_ = std::make_unique<FrameReports>([this] { PlaceByOuterSize(); });
  }

  bool event(QEvent* event) override {
    const bool handled = QWidget::event(event);
    if (placed_) PlaceByOuterSize();
    return handled;
  }

 private:
  // The outer size as the window system knows it now (the widget's own idea of its frame is
  // brought up to date only by moves and resizes of the client area).
  QSize OuterSize() const {
    const QWindow* handle = windowHandle();
    return handle ? handle->frameGeometry().size() : frameGeometry().size();
  }

  // Each time the outer size changes, place the window once more by the new size. A fixed
  // window's outer size changes only as the window manager's frame arrives or settles, never by
  // the user's moves, which are left alone.
  void PlaceByOuterSize() {
    const QSize outer = OuterSize();
    if (outer == outer_) return;
    outer_ = outer;
    CentreOnPrimaryScreen(this, outer_);
  }

  bool placed_ = false;
  QSize outer_;  // the outer size the window was last placed by
  std::unique_ptr<FrameReports> frame_reports_;
};

// The window to assistive technology: a frame named by its caption, its place in the screen's
// own pixels (what the places of the text inside it are counted from).
class FormAccessible : public QAccessibleWidget {
 public:
  explicit FormAccessible(QWidget* form) : QAccessibleWidget(form, QAccessible::Window) {}
  QRect rect() const override { return ToScreenPixels(*widget(), QAccessibleWidget::rect()); }
};

QAccessibleInterface* FormAccessibleFactory(const QString&, QObject* object) {
  auto* form = dynamic_cast<FormWidget*>(object);
  return form ? new FormAccessible(form) : nullptr;
}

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
  static const bool accessible = [] {
    QAccessible::installFactory(FormAccessibleFactory);
    return true;
  }();
  (void)accessible;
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
