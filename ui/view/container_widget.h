#pragma once
// A surface that holds elements: the window itself, the frame Frame2 and the picture boxes
// Testa(0) and Testa(1). It paints its background (and its picture or border), then its
// painted elements back to front; its windowed children are widgets in front of all of them.

#include <QWidget>
#include <array>
#include <optional>

#include "ui/element_model.h"
#include "ui/view/painted_element.h"

namespace tb {

// The element that is a container, or none for the window.
std::optional<Id> hostOf(Container);
// The container that an element is, if it is one.
std::optional<Container> containerHostedBy(Id);

// A windowed element's widget follows its element in the model.
class ElementView {
public:
    virtual ~ElementView() = default;
    virtual void follow(const Element&) = 0;
};

// Place, size, visibility and enabled state, shared by every windowed element.
void followBox(QWidget&, const Element&);

class ContainerWidget : public QWidget, public ElementView {
public:
    ContainerWidget(const ElementModel&, Container, QWidget* parent);

    Container container() const { return container_; }

    // As a windowed element of its own container (the frame and the picture boxes).
    void follow(const Element&) override;
    // Repaints the old and the new pixels of one of its painted elements, when they differ.
    void paintedChanged(const Element&);
    // Repaints everything after the background colour changed.
    void backgroundChanged() { update(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void paintBackground(QPainter&);

    const ElementModel& model_;

    Container container_;
    std::array<PaintedLook, kElementCount> shown_;  // last look painted, by element
    Rgb hostBack_{};
};

}  // namespace tb
