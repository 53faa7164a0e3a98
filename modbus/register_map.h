#pragma once
// The gateway's Modbus map: what each address of the four tables holds. Addresses are the
// zero-based ones on the wire; PLC tools show them from 1, with the table's leading digit
// (input register 0 is "30001").

namespace tb::modbus {

// Discrete inputs (read-only bits).
inline constexpr int kHomeSwitchOInput = 0;  // bit 0 of the port value
inline constexpr int kHomeSwitchVInput = 1;  // bit 1
inline constexpr int kWindInput = 2;         // bit 2
inline constexpr int kPortBitCount = 3;
inline constexpr int kInputsStaleInput = 3;  // no fresh inp.txt within the stale time (or none yet)
inline constexpr int kMasterSilentInput = 4; // no valid request within the watchdog time
inline constexpr int kUndeliveredInput = 5;  // the last write of out.txt failed
inline constexpr int kDiscreteInputCount = 6;

// Input registers (read-only words).
inline constexpr int kCdasRegister = 0;  // CDAS1..CDAS4 in registers 0..3, 0..255 each
inline constexpr int kCdasCount = 4;
inline constexpr int kPortRegister = 4;              // the port value, 0..7
inline constexpr int kInputsSeenHighRegister = 5;    // inp.txt files read, a 32-bit count:
inline constexpr int kInputsSeenLowRegister = 6;     // high word first
inline constexpr int kStatusRegister = 7;            // discrete inputs 3, 4, 5 as bits 0, 1, 2
inline constexpr int kInputRegisterCount = 8;

// Coils (read-write bits): OUT0..OUT3, the bits of out.txt.
inline constexpr int kOutCoil = 0;
inline constexpr int kOutCoilCount = 4;

// Holding registers (read-write words).
inline constexpr int kCommandRegister = 0;  // the whole command word, the coils' bits
inline constexpr int kHoldingRegisterCount = 1;

}  // namespace tb::modbus
