#include "ui/view/form_window.h"

#include <QCloseEvent>

#include "ui/layout.h"

namespace tb {

FormWindow::FormWindow(ElementModel& model, DropHandler onDrop, CloseHandler onClose)
    : model_(model), onDrop_(std::move(onDrop)), onClose_(std::move(onClose)) {
    setWindowTitle("Tracker Bench");
    resize(kClientWidth, kClientHeight);
}

FormWindow::~FormWindow() = default;

void FormWindow::closeEvent(QCloseEvent* e) {
    if (onClose_) onClose_();
    e->accept();
}

}  // namespace tb
