// Runs the real bench for about a second and saves a picture of its window.
// Usage: tracker-bench-screenshot OUTPUT.png   (e.g. with QT_QPA_PLATFORM=offscreen)

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "app/bench_app.h"
#include "ui/view/form_window.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);

    // The exchange files go to a fresh directory, so no controller's out.txt is read.
    QTemporaryDir directory;
    if (!directory.isValid()) {
        std::fprintf(stderr, "cannot create a temporary directory\n");
        return 1;
    }
    tb::BenchApp bench(directory.path());

    bool saved = false;
    QTimer::singleShot(1000, [&] {
        saved = bench.window().grab().save(output, "PNG");
        bench.window().close();  // ends the main loop
    });
    bench.run();

    if (!saved) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
