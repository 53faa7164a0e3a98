#include "app/bench_app.h"

#include "ui/view/form_window.h"

namespace tb {

BenchApp::BenchApp(const QString& directory)
    : BenchApp(std::make_unique<ExchangeFiles>(directory.toStdString()), nullptr) {}

BenchApp::BenchApp(ControllerLink& link) : BenchApp(nullptr, &link) {}

BenchApp::BenchApp(std::unique_ptr<ExchangeFiles> files, ControllerLink* link)
    : files_(std::move(files)),
      form_(model_, link ? *link : *files_, pump_),
      timers_(model_, [this](TimerId t) { onTimer(t); }) {
    form_.Form_Load();
    window_ = std::make_unique<FormWindow>(
        model_, [this](float x, float y) { form_.Form_DragDrop(x, y); }, [this] { form_.Form_Unload(); });
}

BenchApp::~BenchApp() = default;

void BenchApp::onTimer(TimerId t) {
    const int repeats = t == TimerId::TimSun ? sunTicksPerTick_ : 1;
    for (int i = 0; i < repeats; ++i) form_.timerTick(t);
}

void BenchApp::run() {
    window_->show();
    form_.Form_Activate();
}

}  // namespace tb
