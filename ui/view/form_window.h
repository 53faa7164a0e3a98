#pragma once
// The bench's window: renders the element model and forwards the user's input to it.

#include <QWidget>
#include <functional>

#include "ui/element_model.h"

namespace tb {

class FormWindow : public QWidget {
public:
    using DropHandler = std::function<void(float x, float y)>;
    using CloseHandler = std::function<void()>;

    FormWindow(ElementModel& model, DropHandler onDrop, CloseHandler onClose);
    ~FormWindow() override;

protected:
    void closeEvent(QCloseEvent*) override;

private:
    ElementModel& model_;
    DropHandler onDrop_;
    CloseHandler onClose_;
};

}  // namespace tb
