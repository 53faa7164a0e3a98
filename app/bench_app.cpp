#include "app/bench_app.h"

#include "ui/view/form_window.h"

namespace tb {

BenchApp::BenchApp(const QString& directory)
    : files_(directory.toStdString()),
      form_(model_, files_, pump_),
      timers_(model_, [this](TimerId t) { form_.timerTick(t); }) {
    form_.Form_Load();
    window_ = std::make_unique<FormWindow>(
        model_, [this](float x, float y) { form_.Form_DragDrop(x, y); }, [this] { form_.Form_Unload(); });
}

BenchApp::~BenchApp() = default;

void BenchApp::run() {
    window_->show();
    form_.Form_Activate();
}

}  // namespace tb
