/*
 * Builds the widget tree from the element model, keeps it in step with the model and feeds the
 * mouse to the handle's drag. The constructor creates containers and controls recursively and
 * fills two lookup tables. From then on elementChanged uses the tables to pass a change to the
 * element's own widget or, for a painted element, to the container that draws it.
 */
#include "ui/view/form_window.h"

#include <QCloseEvent>
#include <QMouseEvent>

#include "ui/layout.h"
#include "ui/view/element_widgets.h"

namespace tb {
namespace {

// The widget of one windowed element, as a child of its container's widget.
std::pair<QWidget*, ElementView*> makeWidget(ElementModel& model, const Element& e, QWidget* parent) {
    // Tested first, since a frame or picture box would otherwise end up as a ButtonWidget. The
    // pair holds one object seen through its two bases; the parent widget owns it.
    if (const auto hosted = containerHostedBy(e.id)) {
        auto* w = new ContainerWidget(model, *hosted, parent);
        return {w, w};
    }
    if (e.kind == Kind::HScrollBar || e.kind == Kind::VScrollBar) {
        auto* w = new ScrollBarWidget(model, e, parent);
        return {w, w};
    }
    auto* w = new ButtonWidget(model, e, parent);
    return {w, w};
}

QString objectNameOf(const Element& e) {
    QString name = QString::fromLatin1(e.name);
    if (e.index >= 0) name += QStringLiteral("(%1)").arg(e.index);
    return name;
}

}  // namespace

FormWindow::FormWindow(ElementModel& model, DropHandler onDrop, CloseHandler onClose)
    : ContainerWidget(model, Container::Window, nullptr),
      elements_(model),
      onClose_(std::move(onClose)),
      drag_(model, *this, std::move(onDrop)) {
    setWindowTitle(QStringLiteral("Tracker Bench"));
    resize(kWindowWidth, kWindowHeight);
    // Lets elementChanged find the window for painted elements that lie directly on it.
    containers_[static_cast<int>(Container::Window)] = this;
    createWindowedChildren(*this);
    // Registered last, so that no notification meets half-filled tables.
    elements_.addObserver(this);
}

// Runs before the base class deletes the child widgets, so the model cannot reach a dangling entry
// of views_.
FormWindow::~FormWindow() { elements_.removeObserver(this); }

// Back to front, so that each widget is raised above those behind it.
void FormWindow::createWindowedChildren(ContainerWidget& container) {
    const auto windowed = windowedFrontToBack(container.container());
    for (auto it = windowed.rbegin(); it != windowed.rend(); ++it) {
        const Id id = *it;
        const Element& e = elements_[id];
        auto [widget, view] = makeWidget(elements_, e, &container);
        widget->setObjectName(objectNameOf(e));
        widget->raise();
        views_[static_cast<int>(id)] = view;
        if (const auto hosted = containerHostedBy(id)) {
            // The cast holds because makeWidget builds a ContainerWidget exactly when
            // containerHostedBy returns a value.
            auto* inner = static_cast<ContainerWidget*>(widget);
            containers_[static_cast<int>(*hosted)] = inner;
            createWindowedChildren(*inner);
        }
    }
}

void FormWindow::elementChanged(Id id) {
    const Element& e = elements_[id];
    if (isWindowed(e.kind)) {
        if (ElementView* view = views_[static_cast<int>(id)]) view->follow(e);
    } else if (ContainerWidget* c = containers_[static_cast<int>(e.container)]) {
        c->paintedChanged(e);
    }
}

void FormWindow::formBackColorChanged() { backgroundChanged(); }

void FormWindow::closeEvent(QCloseEvent* e) {
    if (onClose_) onClose_();
    e->accept();
}

// Only the handle's drag uses the mouse on the window itself; everything else goes on to Qt.
void FormWindow::mousePressEvent(QMouseEvent* e) {
    // press comes last in the condition because it can start a drag: it must not run for another
    // button or during a drag.
    if (e->button() == Qt::LeftButton && !drag_.active() && drag_.press(e->position())) e->accept();
    else ContainerWidget::mousePressEvent(e);
}

void FormWindow::mouseMoveEvent(QMouseEvent* e) {
    if (drag_.active()) {
        drag_.move(e->position());
        e->accept();
    } else {
        ContainerWidget::mouseMoveEvent(e);
    }
}

void FormWindow::mouseReleaseEvent(QMouseEvent* e) {
    // Releasing another button during a drag goes to the base class and leaves the drag running.
    if (e->button() == Qt::LeftButton && drag_.active()) {
        drag_.release(e->position());
        e->accept();
    } else {
        ContainerWidget::mouseReleaseEvent(e);
    }
}

}  // namespace tb
