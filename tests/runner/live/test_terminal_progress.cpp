// The progress lines of a batch on a terminal: each frame replaces the one before in place, lines
// printed between frames stay above the board, redraws come at most a few times a second and
// none is lost; and the pipe that brings a run's reports to the batch.

#include <QtTest>
#include <unistd.h>

#include "runner/live/progress_board.h"
#include "runner/live/progress_pipe.h"
#include "terminal_screen.h"

using namespace tb::run;

namespace {

// A board on a terminal of `size` that keeps all that was sent to it.
struct BoardOnTerminal {
    QString sent;
    int frames = 0;
    TerminalSize size;
    ProgressBoard board{[this](std::string_view text) {
                            sent += QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
                            ++frames;
                        },
                        [this] { return size; }};
    QStringList screen() const { return screenAfter(sent); }
    void print(const QString& line) { sent += line + '\n'; }
};

const ProgressBoard::Key kFirst{0, 1}, kSecond{1, 1};

}  // namespace

class TerminalProgressTest : public QObject {
    Q_OBJECT
private slots:
    void framesReplaceEachOther_data() {
        QTest::addColumn<int>("before");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("screen");
        QTest::newRow("first frame") << 0 << QStringList{"a", "b"} << QStringList{"result", "a", "b"};
        QTest::newRow("same size") << 2 << QStringList{"c", "d"} << QStringList{"result", "c", "d"};
        QTest::newRow("fewer lines") << 2 << QStringList{"c"} << QStringList{"result", "c"};
        QTest::newRow("none") << 2 << QStringList{} << QStringList{"result"};
    }
    void framesReplaceEachOther() {
        QFETCH(int, before);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, screen);
        QString output = "result\n";
        if (before > 0) output += "long line one\nlong line two\n";
        std::vector<std::string> frame;
        for (const QString& l : lines) frame.push_back(l.toStdString());
        output += QString::fromStdString(boardFrame(before, frame));
        QCOMPARE(screenAfter(output), screen);
    }

    // A run's line goes with it, and a result printed meanwhile stays where the board stood.
    void resultsGoAboveTheBoard() {
        BoardOnTerminal t;
        t.board.add(kFirst, "steady");
        QCOMPARE(t.screen(), (QStringList{"steady  starting"}));
        t.board.add(kSecond, "wind");
        QTRY_COMPARE(t.screen(), (QStringList{"steady  starting", "wind  starting"}));
        t.board.update(kSecond, {1, 2, 5, 1.5, 40});
        QTRY_COMPARE(t.screen(), (QStringList{"steady  starting", "wind  step 1 of 2 (line 5)  1.5 s  error 40 px"}));
        t.board.remove(kFirst);
        t.print("steady  PASS");
        QTRY_COMPARE(t.screen(), (QStringList{"steady  PASS", "wind  step 1 of 2 (line 5)  1.5 s  error 40 px"}));
        t.board.remove(kSecond);
        t.print("wind  PASS");
        QCOMPARE(t.screen(), (QStringList{"steady  PASS", "wind  PASS"}));
    }

    // A line is never as wide as the terminal, which would wrap it onto a line more than the
    // board moves back over.
    void linesNeverWrap() {
        BoardOnTerminal t;
        t.size.columns = 12;
        t.board.add(kFirst, "a long scenario name");
        QCOMPARE(t.screen(), QStringList{"a long scen"});
    }

    // The cursor cannot go back above the screen's top: more runs than the screen has lines
    // leave one line free and count those that do not fit.
    void moreRunsThanLines() {
        BoardOnTerminal t;
        t.size.rows = 4;
        t.board.add({0, 1}, "a");
        t.board.update({0, 1}, {1, 1, 4, 0, 0});
        for (std::size_t i = 1; i < 6; ++i) t.board.add({i, 1}, "b");
        QTRY_COMPARE(t.screen(), (QStringList{"a  step 1 of 1 (line 4)  0 s  error 0 px", "b  starting",
                                              "and 4 more running"}));
    }

    // Reports faster than the redraws: the first is drawn at once, the others together later,
    // the newest shown.
    void redrawsAreFewAndNoneIsLost() {
        BoardOnTerminal t;
        t.board.add(kFirst, "steady");
        const int framesAtStart = t.frames;
        for (int i = 1; i <= 50; ++i) t.board.update(kFirst, {1, 1, 4, i * 0.01, 0});
        QVERIFY(t.frames - framesAtStart <= 1);
        QTRY_COMPARE(t.screen(), (QStringList{"steady  step 1 of 1 (line 4)  0.5 s  error 0 px"}));
        QVERIFY(t.frames - framesAtStart <= 2);
    }

    // In a batch of several runs each line says which run it is, in the order they started, and
    // once the run's time has gone on a while, how much wall time it has left at its pace so far.
    void whichRunAndTimeLeft() {
        double wall = 100;
        QString sent;
        ProgressBoard board([&](std::string_view text) { sent += QString::fromUtf8(text.data(), qsizetype(text.size())); },
                            [] { return TerminalSize{}; }, [&] { return wall; });
        board.setRuns(3);
        board.add(kFirst, "steady");
        board.add(kSecond, "wind");
        board.update(kSecond, {1, 2, 5, 1, 40, 20});  // the first report: no pace known yet
        QTRY_COMPARE(screenAfter(sent), (QStringList{"steady  scenario 1 of 3  starting",
                                                     "wind  scenario 2 of 3  step 1 of 2 (line 5)  1 s (4 %)  error 40 px"}));
        wall = 101;
        board.update(kSecond, {1, 2, 5, 5, 40, 16});  // 4 s of its time in 1 s of wall time
        QTRY_COMPARE(screenAfter(sent).value(1),
                     QStringLiteral("wind  scenario 2 of 3  step 1 of 2 (line 5)  5 s (23 %)  4 s left  error 40 px"));
    }

    // Whole lines only, however they were cut on the way; of those that came together, the newest.
    void pipeBringsTheNewestReport() {
        std::vector<ProgressReport> received;
        ProgressPipe pipe([&](const ProgressReport& r) { received.push_back(r); });
        QVERIFY(pipe.isOpen());
        const auto send = [&](const std::string& text) {
            QCOMPARE(::write(pipe.childEnd(), text.data(), text.size()), static_cast<ssize_t>(text.size()));
        };
        send(encodeProgress({1, 3, 4, 0.5, 9}) + "\n" + encodeProgress({2, 3, 5, 1, 8}) + "\n" + "progr");
        QTRY_COMPARE(received.size(), std::size_t{1});
        QCOMPARE(received.back(), (ProgressReport{2, 3, 5, 1, 8}));
        send("ess 3 3 6 2.5 1 -1\n");
        QTRY_COMPARE(received.size(), std::size_t{2});
        QCOMPARE(received.back(), (ProgressReport{3, 3, 6, 2.5, 1}));
    }
};

QTEST_GUILESS_MAIN(TerminalProgressTest)
#include "test_terminal_progress.moc"
