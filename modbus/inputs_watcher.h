#pragma once
// Tells when the bench has put a new inp.txt in place, from the kernel's file events on the
// exchange directory: nothing runs while the directory does not change.

#include <QObject>
#include <QString>
#include <memory>

class QSocketNotifier;

namespace tb {
class DirectoryWatcher;
}

namespace tb::modbus {

class InputsWatcher : public QObject {
    Q_OBJECT
public:
    explicit InputsWatcher(QString directory, QObject* parent = nullptr);
    ~InputsWatcher() override;

    // Empty when the watch is set up, otherwise why it could not be.
    QString start();

signals:
    // inp.txt was renamed into place, or closed after being written in place (once for all the
    // events that arrived together: only the newest file is worth reading).
    void inputsReplaced();
    // The directory was removed or moved away: no inp.txt will be seen from now on.
    void directoryGone();

private:
    void readEvents();

    QString directory_;
    std::unique_ptr<DirectoryWatcher> watcher_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace tb::modbus
