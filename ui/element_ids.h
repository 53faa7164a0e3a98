#pragma once
// Names of every element of the bench's window. Numbered sets are contiguous so that
// a set member is reached by set name and index, as the handlers do.

#include <cstdint>

namespace tb {

enum class Id : std::uint8_t {
    // On the window, painted.
    Prato, Sun, Moon, Nuv0, Nuv1, Nuv2, LabNuv, Label2, Label3, Asta, Anel, Ane0, Ane1,
    // On the window, windowed.
    SunMinus, SunPlus, Testa0, Testa1, Braccio0, Braccio1, Braccio2, Braccio3, Braccio4, Frame2,
    // In the cabinet Testa(1).
    FcO0, FcO1, FcV0, FcV1, Vento, AlmV, AlmO, Vel,
    // In the head Testa(0).
    FT1, FT2, FT3, FT4, FTL0, FTL1,
    // In the I/O panel Frame2.
    Label1, PTxt, Label5, Label4, Chk0, Chk1, Chk2, Chk3, Ck0, Ck1, Ck2, Ck3, CAD0, CAD1, CAD2, CAD3,
    Count
};

constexpr int kElementCount = static_cast<int>(Id::Count);

constexpr Id offset(Id first, int index) { return static_cast<Id>(static_cast<int>(first) + index); }

constexpr Id Nuv(int i) { return offset(Id::Nuv0, i); }
constexpr Id Ane(int i) { return offset(Id::Ane0, i); }
constexpr Id Testa(int i) { return offset(Id::Testa0, i); }
constexpr Id Braccio(int i) { return offset(Id::Braccio0, i); }
constexpr Id FcO(int i) { return offset(Id::FcO0, i); }
constexpr Id FcV(int i) { return offset(Id::FcV0, i); }
constexpr Id FT(int n) { return offset(Id::FT1, n - 1); }  // sensors are numbered 1 to 4
constexpr Id FTL(int i) { return offset(Id::FTL0, i); }
constexpr Id Chk(int i) { return offset(Id::Chk0, i); }
constexpr Id Ck(int i) { return offset(Id::Ck0, i); }
constexpr Id CAD(int i) { return offset(Id::CAD0, i); }

// Index of a member within its numbered set, or -1 when `id` is not in `first`'s set of `size`.
constexpr int indexIn(Id id, Id first, int size) {
    const int i = static_cast<int>(id) - static_cast<int>(first);
    return (i >= 0 && i < size) ? i : -1;
}

enum class TimerId : std::uint8_t { TimSun, TimAnem, Tim, Count };
constexpr int kTimerCount = static_cast<int>(TimerId::Count);

}  // namespace tb
