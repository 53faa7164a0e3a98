/*
 * Moves data both ways between the server's tables and the exchange files. Inputs go from the
 * watcher through inputsReplaced to publishInputs; commands go from a table write through
 * tablesWritten, setCommand and sendCommand to writeCommand, the one place that writes out.txt.
 * requestArriving and requestCarriedOut bracket each request, so that a failed write can be turned
 * into that request's answer. The timers feed the same paths: resend, watchdog, stale inputs and a
 * delayed write. start() must come before any of this works, and the server must outlive the
 * gateway, whose destructor still uses it.
 */
#include "modbus/gateway.h"

#include <QModbusDataUnitMap>
#include <iostream>

#include "modbus/command_word.h"
#include "modbus/exchange_files.h"
#include "modbus/inputs_watcher.h"
#include "modbus/register_map.h"

namespace tb::modbus {
namespace {

void warn(const QString& text) {
    std::cerr << "tracker-bench-modbus: " << text.toStdString() << std::endl;
}

}  // namespace

Gateway::Gateway(QModbusServer& server, QString directory, GatewayTimes times, Sending sending, QObject* parent)
    : QObject(parent), server_(server), directory_(std::move(directory)), times_(times), sending_(sending) {
    // The timers are only configured here; nothing runs or is written until start().
    resendTimer_.setInterval(times_.resend);
    connect(&resendTimer_, &QTimer::timeout, this, &Gateway::sendCommand);
    watchdogTimer_.setSingleShot(true);
    watchdogTimer_.setInterval(times_.watchdog);
    connect(&watchdogTimer_, &QTimer::timeout, this, [this] {
        // When the command is already 0, setCommand returns early: the flag goes up but no out.txt
        // is written.
        setStatus(kMasterSilentInput, true);
        setCommand(kAllMotorsOff);
    });
    writeTimer_.setSingleShot(true);
    writeTimer_.setTimerType(Qt::PreciseTimer);
    connect(&writeTimer_, &QTimer::timeout, this, &Gateway::writeCommand);
    staleTimer_.setSingleShot(true);
    connect(&staleTimer_, &QTimer::timeout, this, [this] { setStatus(kInputsStaleInput, true); });
}

Gateway::~Gateway() {
    stop();
}

QString Gateway::start() {
    server_.setMap({
        {QModbusDataUnit::DiscreteInputs, {QModbusDataUnit::DiscreteInputs, 0, kDiscreteInputCount}},
        {QModbusDataUnit::InputRegisters, {QModbusDataUnit::InputRegisters, 0, kInputRegisterCount}},
        {QModbusDataUnit::Coils, {QModbusDataUnit::Coils, 0, kOutCoilCount}},
        {QModbusDataUnit::HoldingRegisters, {QModbusDataUnit::HoldingRegisters, 0, kHoldingRegisterCount}},
    });
    // The inputs count as stale until a file proves otherwise, so a missing inp.txt needs no case
    // of its own below.
    setStatus(kInputsStaleInput, true);
    connect(&server_, &QModbusServer::dataWritten, this,
            [this](QModbusDataUnit::RegisterType table, int address, int size) { tablesWritten(table, address, size); });
    if (times_.watchdog.count() > 0) watchdogTimer_.start();

    // Watching starts before the existing file is read, so that a file put in place between the
    // two steps is not missed. Should both see the same file, the version check in inputsReplaced
    // drops the second.
    watcher_ = new InputsWatcher(directory_, this);
    connect(watcher_, &InputsWatcher::inputsReplaced, this, &Gateway::inputsReplaced);
    connect(watcher_, &InputsWatcher::directoryGone, this, [this] {
        warn(directory_ + " was removed or moved: no more inputs are read");
    });
    if (QString failure = watcher_->start(); !failure.isEmpty()) return "cannot watch " + directory_ + ": " + failure;

    const InputsFile existing = readInputsFile(directory_);
    if (existing.status == InputsFile::Status::Read) {
        lastInputs_ = existing.version;
        ++inputsSeen_;
        publishInputs(existing.inputs);
        if (existing.age < times_.stale) {
            setStatus(kInputsStaleInput, false);
            // Only the rest of the stale time is left: a file 300 ms old with a limit of 1000 ms
            // is flagged after 700 ms.
            staleTimer_.start(times_.stale - existing.age);
        }
    }
    if (sending_ == Sending::Steady) {
        sendCommand();
        resendTimer_.start();
    }
    return {};
}

void Gateway::stop() {
    // Does nothing before start() has created the watcher, or on a second call, such as the
    // destructor's after an explicit stop().
    if (stopped_ || !watcher_) return;
    stopped_ = true;
    resendTimer_.stop();
    watchdogTimer_.stop();
    // Goes around setCommand and sendCommand, which would skip a command that is already 0 or put
    // the write off until the least interval has passed.
    command_ = kAllMotorsOff;
    writeCommand();  // now, whenever the last one was
}

void Gateway::inputsReplaced() {
    const InputsFile file = readInputsFile(directory_);
    // A file cut short or not the bench's keeps the last values; one already read is not new.
    if (file.status != InputsFile::Status::Read || file.version == lastInputs_) return;
    lastInputs_ = file.version;
    ++inputsSeen_;
    publishInputs(file.inputs);
    // The flag is cleared after the values are in the tables, so it never vouches for the old
    // ones.
    setStatus(kInputsStaleInput, false);
    staleTimer_.start(times_.stale);
}

void Gateway::publishInputs(const BenchInputs& inputs) {
    QModbusDataUnit bits(QModbusDataUnit::DiscreteInputs, kHomeSwitchOInput, kPortBitCount);
    for (int bit = 0; bit < kPortBitCount; ++bit) bits.setValue(bit, (inputs.port >> bit) & 1);
    server_.setData(bits);

    // The block ends just before the status register, which setStatus alone writes. setValue
    // counts from the start of the unit, so register numbers serve as indices here only because
    // the block starts at register 0.
    QModbusDataUnit words(QModbusDataUnit::InputRegisters, kCdasRegister, kStatusRegister);
    for (int k = 0; k < kCdasCount; ++k) words.setValue(kCdasRegister + k, static_cast<quint16>(inputs.cdas[k]));
    words.setValue(kPortRegister, static_cast<quint16>(inputs.port));
    // The 32-bit count is split over two registers: 65537 is stored as 1 and 1.
    words.setValue(kInputsSeenHighRegister, static_cast<quint16>(inputsSeen_ >> 16));
    words.setValue(kInputsSeenLowRegister, static_cast<quint16>(inputsSeen_ & 0xFFFF));
    server_.setData(words);
    // Masters that read the inputs before read other ones: these wait for a read of their own.
    inputsPublished_ = sending_ == Sending::Lockstep;
    readBy_.clear();
    armed_.clear();
}

void Gateway::tablesWritten(int table, int, int) {
    // showCommand sets the same tables a master writes; without this return its changes would come
    // back as new commands.
    if (showingCommand_) return;
    if (table == QModbusDataUnit::Coils) {
        // A request may write just some of the coils, so all four are read back: writing coil 1
        // while coil 0 is on gives command 3.
        std::array<bool, 4> coils{};
        for (int k = 0; k < kOutCoilCount; ++k) {
            quint16 value = 0;
            server_.data(QModbusDataUnit::Coils, static_cast<quint16>(kOutCoil + k), &value);
            coils[k] = value != 0;
        }
        setCommand(commandFromCoils(coils));
    } else if (table == QModbusDataUnit::HoldingRegisters) {
        quint16 value = 0;
        server_.data(QModbusDataUnit::HoldingRegisters, kCommandRegister, &value);
        setCommand(value);
    }
}

// Called before a request is carried out. Until requestCarriedOut, a failed write of out.txt is
// charged to this request.
void Gateway::requestArriving() {
    inRequest_ = true;
    requestUndelivered_ = false;
}

// Called once the request has acted on the tables. A request that was not served neither feeds the
// watchdog nor arms a master; a returned code is the exception to answer with.
std::optional<QModbusPdu::ExceptionCode> Gateway::requestCarriedOut(int function, bool served, MasterId master) {
    inRequest_ = false;
    if (!served) return std::nullopt;
    if (times_.watchdog.count() > 0) {
        watchdogTimer_.start();
        setStatus(kMasterSilentInput, false);
    }
    if (function == QModbusPdu::ReadInputRegisters && inputsPublished_) {
        // Only a master's first read of the published inputs arms it. In the sequence read, write,
        // read, write the second write is no answer unless new inputs were published in between,
        // or the command changed.
        if (readBy_.insert(master).second) armed_.insert(master);
    } else if (isCommandWrite(function) && armed_.count(master) > 0) {
        // Raised again so that a failure of this send also reaches requestUndelivered_, tested
        // below.
        inRequest_ = true;
        sendCommand();  // unchanged, since a change was sent as it was written
        inRequest_ = false;
    }
    if (requestUndelivered_) return QModbusPdu::ServerDeviceFailure;
    return std::nullopt;
}

void Gateway::setCommand(int command) {
    if (command == command_) return;
    command_ = command;
    showCommand(command);
    // Comes after showCommand because a failed write sets the tables back to the delivered
    // command; the other way round, the failed command would stay on show.
    sendCommand();
    if (resendTimer_.isActive()) resendTimer_.start();  // the next resend a whole period from now
}

void Gateway::showCommand(int command) {
    showingCommand_ = true;
    QModbusDataUnit coils(QModbusDataUnit::Coils, kOutCoil, kOutCoilCount);
    const auto bits = coilsFromCommand(command);
    for (int k = 0; k < kOutCoilCount; ++k) coils.setValue(k, bits[k]);
    server_.setData(coils);
    // Coils and register are set together, so a command written through one table can be read from
    // the other.
    server_.setData(QModbusDataUnit::HoldingRegisters, kCommandRegister, static_cast<quint16>(command));
    showingCommand_ = false;
}

void Gateway::sendCommand() {
    armed_.clear();  // whatever is sent answers the inputs read last
    const auto sinceLast = std::chrono::steady_clock::now() - lastWrite_;
    if (sinceLast >= times_.minWriteInterval) return writeCommand();
    // The command of the moment goes when the time has come; those before it are superseded.
    // A request answered before its write is answered as the last write went.
    if (inRequest_ && deliveryFailed_) requestUndelivered_ = true;
    // A waiting timer is left alone, since restarting it on each change could put the write off
    // without end. With an interval of 20 ms and the last write 5 ms ago it waits 15 ms; rounding
    // up keeps it from firing early.
    if (!writeTimer_.isActive())
        writeTimer_.start(std::chrono::ceil<std::chrono::milliseconds>(times_.minWriteInterval - sinceLast));
}

void Gateway::writeCommand() {
    // This write carries the latest command, so a delayed one still waiting is no longer needed.
    writeTimer_.stop();
    lastWrite_ = std::chrono::steady_clock::now();
    const QString failure = writeCommandFile(directory_, command_);
    if (!failure.isEmpty() && failure != lastSendFailure_) warn("cannot write out.txt in " + directory_ + ": " + failure);
    // A success stores an empty text, so the same failure is reported again if it returns after a
    // good write.
    lastSendFailure_ = failure;
    deliveryFailed_ = !failure.isEmpty();
    setStatus(kUndeliveredInput, deliveryFailed_);
    if (deliveryFailed_) {
        // The tables show what the bench has, not what it was never sent.
        command_ = delivered_;
        showCommand(delivered_);
        if (inRequest_) requestUndelivered_ = true;
    } else {
        delivered_ = command_;
    }
}

// Sets one flag, then rebuilds the status register from all three, so that both tables agree. Bit
// 0 is stale inputs, bit 1 a silent master, bit 2 an undelivered command: the last two together
// give 6.
void Gateway::setStatus(int discreteInput, bool on) {
    server_.setData(QModbusDataUnit::DiscreteInputs, static_cast<quint16>(discreteInput), on);
    quint16 status = 0;
    for (const int input : {kInputsStaleInput, kMasterSilentInput, kUndeliveredInput}) {
        quint16 value = 0;
        server_.data(QModbusDataUnit::DiscreteInputs, static_cast<quint16>(input), &value);
        status |= static_cast<quint16>(value << (input - kInputsStaleInput));
    }
    server_.setData(QModbusDataUnit::InputRegisters, kStatusRegister, status);
}

}  // namespace tb::modbus
