// Painting the whole window once, offscreen, as it stands after start-up and one cycle.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>

#include "benchmarks/core_fixture.h"
#include "ui/view/form_window.h"

namespace tb::bench {
namespace {

struct ShownWindow {
    NullLink link;
    StartedCore core{link};
    FormWindow window{core.model, {}, {}};

    ShownWindow() {
        core.form.cycle();
        window.show();
        QApplication::processEvents();  // let the first show's layout and paint settle
    }
};

void BM_PaintWindow_Render(benchmark::State& bm) {
    ShownWindow shown;
    QImage image(shown.window.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : bm) {
        shown.window.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PaintWindow_Render)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PaintWindow_Grab(benchmark::State& bm) {
    ShownWindow shown;
    for (auto _ : bm) {
        const QPixmap pixmap = shown.window.grab();
        benchmark::DoNotOptimize(pixmap.cacheKey());
    }
}
BENCHMARK(BM_PaintWindow_Grab)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace tb::bench
