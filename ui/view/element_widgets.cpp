#include "ui/view/element_widgets.h"

#include <QPainter>
#include <QSignalBlocker>

#include "ui/view/bench_font.h"
#include "ui/view/pixel_geometry.h"

namespace tb {

ButtonWidget::ButtonWidget(ElementModel& model, const Element& e, QWidget* parent)
    : QPushButton(QString::fromStdString(e.caption), parent), flat_(e.flat), face_(toQColor(e.back)) {
    if (e.fontPoints > 0) setFont(benchFont(e.fontPoints));
    setCheckable(e.kind == Kind::ToggleButton);
    if (flat_) setFocusPolicy(Qt::NoFocus);
    const Id id = e.id;
    connect(this, &QAbstractButton::clicked, this, [&model, id] { model.click(id); });
    follow(e);
}

void ButtonWidget::follow(const Element& e) {
    followBox(*this, e);
    setText(QString::fromStdString(e.caption));
    if (isCheckable()) setChecked(e.value == 1);
    if (const QColor face = toQColor(e.back); flat_ && face != face_) {
        face_ = face;
        update();
    }
}

// Drawn flat: a plain rectangle in the button face with a one-pixel black outline, no bevel.
void ButtonWidget::paintEvent(QPaintEvent* event) {
    if (!flat_) return QPushButton::paintEvent(event);
    QPainter p(this);
    p.fillRect(rect(), face_);
    p.setPen(QPen(Qt::black, 0));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

ScrollBarWidget::ScrollBarWidget(ElementModel& model, const Element& e, QWidget* parent)
    : QScrollBar(e.kind == Kind::VScrollBar ? Qt::Vertical : Qt::Horizontal, parent) {
    // Arrows and clicks on the track both move by 1.
    setSingleStep(1);
    setPageStep(1);
    follow(e);
    const Id id = e.id;
    connect(this, &QAbstractSlider::valueChanged, this, [&model, id](int v) { model.setValue(id, v); });
}

void ScrollBarWidget::follow(const Element& e) {
    followBox(*this, e);
    const QSignalBlocker quiet(this);  // the model's own change is not sent back to it
    setRange(e.minimum, e.maximum);
    setValue(e.value);
}

}  // namespace tb
