// The least controller, which the bench's lockstep cycle is measured against: it answers every
// inp.txt once, with its one command, and never more.

#include <QtTest>

#include "exchange_dir.h"

class AnswerEveryInputTest : public QObject {
    Q_OBJECT

private slots:
    void answersEachInputOnce();
};

void AnswerEveryInputTest::answersEachInputOnce() {
    ExchangeDir dir(BenchClock::Lockstep);
    QVERIFY(dir.writeInputs(QByteArray("INP PORT= 3\r\n")));  // an inp.txt there before it starts
    QProcess controller;
    dir.startFollower(controller, {QStringLiteral(ANSWER_EVERY_INPUT_EXE), QStringLiteral("S=10")});
    QCOMPARE(dir.awaitOutput(10000), QByteArray("S=10\r\n"));
    for (int cycle = 0; cycle < 100; ++cycle) QCOMPARE(dir.nextAnswer(), QByteArray("S=10\r\n"));
    QVERIFY(dir.awaitOutput(300).isNull());
    stop(controller);
}

QTEST_GUILESS_MAIN(AnswerEveryInputTest)
#include "test_answer_every_input.moc"
