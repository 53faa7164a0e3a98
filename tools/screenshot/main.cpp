// Runs the real bench for about a second and saves a picture of its window.
// Usage: tracker-bench-screenshot OUTPUT.png   (e.g. with QT_QPA_PLATFORM=offscreen)

#include <QApplication>
#include <QCommandLineParser>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "app/bench_app.h"
#include "ui/view/form_window.h"

namespace {

constexpr int kUsageError = 2;

void printTo(std::FILE* stream, const QString& text) { std::fputs(qPrintable(text), stream); }

}  // namespace

int main(int argc, char* argv[]) {
    // Created first so that Qt's own options (-platform offscreen, ...) are taken out of the
    // command line before it is read here.
    QApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Runs Tracker Bench for about a second, with its exchange files in a fresh\n"
        "temporary directory, and saves a PNG picture of its window.");
    parser.addHelpOption();
    parser.addPositionalArgument("OUTPUT.png", "The picture to write.");

    if (!parser.parse(QCoreApplication::arguments())) {
        printTo(stderr, parser.errorText() + "\n\n" + parser.helpText());
        return kUsageError;
    }
    if (parser.isSet("help")) {
        printTo(stdout, parser.helpText());
        return 0;
    }
    if (parser.isSet("help-all")) parser.process(app);  // prints the help with Qt's options, exits 0
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1) {
        printTo(stderr, "Expected one output file.\n\n" + parser.helpText());
        return kUsageError;
    }
    const QString output = positional.first();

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
        printTo(stderr, "cannot write " + output + "\n");
        return 1;
    }
    return 0;
}
