#pragma once
// The windowed elements that are not containers: push buttons, toggle buttons and scroll bars.
// Each forwards the user's input to the model and shows what the model holds.

#include <QPushButton>
#include <QScrollBar>

#include "ui/view/container_widget.h"

namespace tb {

// A push button, or a toggle button that stays pressed while its value is 1. A click goes to
// the model, which decides whether anything changes.
class ButtonWidget final : public QPushButton, public ElementView {
public:
    ButtonWidget(ElementModel&, const Element&, QWidget* parent);
    void follow(const Element&) override;

protected:
    // The pressed look follows the model's value, never Qt's own checking.
    void nextCheckState() override {}
    void paintEvent(QPaintEvent*) override;

private:
    bool flat_;
    QColor face_;
};

// A horizontal or vertical bar; a user's move sets the model's value.
class ScrollBarWidget final : public QScrollBar, public ElementView {
public:
    ScrollBarWidget(ElementModel&, const Element&, QWidget* parent);
    void follow(const Element&) override;
};

}  // namespace tb
