// The Qt side of the group box, the button and the bevel.
#include <QGroupBox>
#include <QPainter>
#include <QPushButton>

#include "gui/qt/ControlImpl.h"
#include "gui/qt/SystemColors.h"
#include "gui/vcl/Bevel.h"
#include "gui/vcl/Button.h"
#include "gui/vcl/GroupBox.h"

namespace vindrel {

namespace {

// A caption with no keyboard accelerator: a '&' shows as itself.
QString PlainCaption(const std::string& caption) {
  return QString::fromUtf8(caption.c_str()).replace(u'&', QStringLiteral("&&"));
}

// The lowered box of a bevel: shadow on top and left, highlight on bottom and right.
class BevelWidget : public QWidget {
 public:
  explicit BevelWidget(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const int r = width() - 1, b = height() - 1;
    p.setPen(SystemColor(palette(), TColor::clBtnShadow));
    p.drawLine(0, 0, r, 0);
    p.drawLine(0, 0, 0, b);
    p.setPen(SystemColor(palette(), TColor::clBtnHighlight));
    p.drawLine(0, b, r, b);
    p.drawLine(r, 0, r, b);
  }
};

}  // namespace

TGroupBox::TGroupBox(TWinControl* parent, std::string name) : TWinControl(parent, std::move(name)) {
  auto* box = new QGroupBox(ParentWidget(parent));
  box->setObjectName(QString::fromStdString(Name()));
  box->setFocusPolicy(Qt::NoFocus);
  AttachImpl(std::make_unique<TControlImpl>(box));
}

TGroupBox::~TGroupBox() = default;

void TGroupBox::SetCaption(const std::string& caption) {
  caption_ = caption;
  static_cast<QGroupBox*>(Impl().Widget())->setTitle(PlainCaption(caption));
  CaptionChanged();
}

TButton::TButton(TWinControl* parent, std::string name) : TControl(parent, std::move(name)) {
  auto* button = new QPushButton(ParentWidget(parent));
  button->setObjectName(QString::fromStdString(Name()));
  // Enter clicks the button that has the focus, as Space does.
  button->setAutoDefault(true);
  QObject::connect(button, &QPushButton::clicked, [this] { Click(); });
  AttachImpl(std::make_unique<TControlImpl>(button));
}

TButton::~TButton() = default;

void TButton::SetCaption(const std::string& caption) {
  caption_ = caption;
  static_cast<QPushButton*>(Impl().Widget())->setText(PlainCaption(caption));
  CaptionChanged();
}

TBevel::TBevel(TWinControl* parent, std::string name) : TControl(parent, std::move(name)) {
  auto* bevel = new BevelWidget(ParentWidget(parent));
  bevel->setObjectName(QString::fromStdString(Name()));
  AttachImpl(std::make_unique<TControlImpl>(bevel));
}

TBevel::~TBevel() = default;

}  // namespace vindrel
