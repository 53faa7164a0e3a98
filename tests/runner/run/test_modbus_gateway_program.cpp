// Where a run finds tracker-bench-modbus: beside the runner, as installed side by side, before
// the build tree's modbus/ beside runner/; only an executable counts, and none found says where
// it was looked for.

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "runner/run/modbus_gateway.h"

using namespace tb::run;

class ModbusGatewayProgramTest : public QObject {
    Q_OBJECT
private slots:
    void found_data() {
        QTest::addColumn<QStringList>("executables");  // relative to the tree; the runner is in bin/
        QTest::addColumn<QStringList>("plain");        // files there, not executable
        QTest::addColumn<QString>("found");            // relative; empty: none
        QTest::newRow("beside the runner") << QStringList{"bin/tracker-bench-modbus"} << QStringList{} << "bin/tracker-bench-modbus";
        QTest::newRow("in the build tree") << QStringList{"modbus/tracker-bench-modbus"} << QStringList{} << "modbus/tracker-bench-modbus";
        QTest::newRow("beside first") << QStringList{"bin/tracker-bench-modbus", "modbus/tracker-bench-modbus"} << QStringList{} << "bin/tracker-bench-modbus";
        QTest::newRow("not executable") << QStringList{"modbus/tracker-bench-modbus"} << QStringList{"bin/tracker-bench-modbus"} << "modbus/tracker-bench-modbus";
        QTest::newRow("none") << QStringList{} << QStringList{"bin/tracker-bench-modbus"} << "";
    }
    void found() {
        QFETCH(QStringList, executables);
        QFETCH(QStringList, plain);
        QFETCH(QString, found);
        QTemporaryDir tree;
        const QDir root(QDir(tree.path()).canonicalPath());
        for (const char* dir : {"bin", "modbus"}) QVERIFY(root.mkpath(dir));
        for (const QString& name : executables + plain) {
            QFile file(root.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
            if (executables.contains(name)) QVERIFY(file.setPermissions(file.permissions() | QFile::ExeOwner));
        }
        const ModbusGatewayProgram program = findModbusGateway(root.filePath("bin"));
        QCOMPARE(program.path, found.isEmpty() ? QString() : root.filePath(found));
        if (found.isEmpty())
            QCOMPARE(program.sought,
                     root.filePath("bin/tracker-bench-modbus") + " and " + root.filePath("modbus/tracker-bench-modbus"));
    }
};

QTEST_GUILESS_MAIN(ModbusGatewayProgramTest)
#include "test_modbus_gateway_program.moc"
