/*
 * Turns the kernel's file events on one directory into Qt signals. start() makes the watcher and
 * puts a notifier on its descriptor; from then on the event loop calls readEvents(), which folds
 * the events read together into at most one signal of each kind.
 */
#include "modbus/inputs_watcher.h"

#include <QFile>
#include <QSocketNotifier>
#include <cstring>

#include "exchange/directory_watcher.h"

namespace tb::modbus {

InputsWatcher::InputsWatcher(QString directory, QObject* parent) : QObject(parent), directory_(std::move(directory)) {}

// The notifier goes before watcher_, whose descriptor it watches.
InputsWatcher::~InputsWatcher() { notifier_.reset(); }

QString InputsWatcher::start() {
    watcher_ = std::make_unique<DirectoryWatcher>(QFile::encodeName(directory_).toStdString(), DirectoryWatcher::Inputs);
    if (!watcher_->isValid()) return QString::fromLocal8Bit(std::strerror(watcher_->errorNumber()));
    notifier_ = std::make_unique<QSocketNotifier>(watcher_->fd(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &InputsWatcher::readEvents);
    return {};
}

void InputsWatcher::readEvents() {
    bool replaced = false;
    bool gone = false;
    watcher_->readEvents([&](ExchangeEvent e) {
        // A lost event queue may have held a new inp.txt: look at it anyway.
        if (e == ExchangeEvent::InputsPut || e == ExchangeEvent::EventsLost) replaced = true;
        if (e == ExchangeEvent::DirectoryGone) gone = true;
    });
    // New inputs are told first, even when the same batch says the directory is gone.
    if (replaced) emit inputsReplaced();
    if (gone) {
        notifier_->setEnabled(false);
        emit directoryGone();
    }
}

}  // namespace tb::modbus
