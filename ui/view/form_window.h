#pragma once
// The bench's window: renders the element model and forwards the user's input to it.

#include <QWidget>
#include <array>
#include <functional>

#include "ui/element_model.h"
#include "ui/view/cloud_drag.h"
#include "ui/view/container_widget.h"

namespace tb {

// The window is the outermost container. It follows the model through its observer at once,
// repainting only what changed, and holds no state beyond what it last showed.
class FormWindow : public ContainerWidget, private ModelObserver {
public:
    using DropHandler = std::function<void(float x, float y)>;
    using CloseHandler = std::function<void()>;

    FormWindow(ElementModel& model, DropHandler onDrop, CloseHandler onClose);
    ~FormWindow() override;

protected:
    void closeEvent(QCloseEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void elementChanged(Id) override;
    void formBackColorChanged() override;
    void createWindowedChildren(ContainerWidget& container);

    ElementModel& elements_;
    CloseHandler onClose_;
    std::array<ElementView*, kElementCount> views_{};  // windowed elements, by element
    std::array<ContainerWidget*, 4> containers_{};     // by Container
    CloudDrag drag_;
};

}  // namespace tb
