#pragma once
// Names of every element of the bench's window. Numbered sets are contiguous so that
// a set member is reached by set name and index, as the handlers do.
//
// The names are the bench's own and scenario files use them, so they stay; many are short
// Italian words, glossed below beside each one. The window itself is Form1 (app/form1.h). A
// trailing O names the horizontal axis and a trailing V the vertical one, in elements (FcO,
// AlmV), in the state record (PosO) and in procedures (MoveO and MoveV each step one axis).

#include <cstdint>

namespace tb {

enum class Id : std::uint8_t {
    // On the window, painted.
    Prato,             // the meadow ("prato"): the sun sets behind it; its green follows the daylight
    Sun,               // the sun: placed every cycle, hidden at night
    Moon,              // the moon's picture, shown at night instead of the sun
    Nuv0, Nuv1, Nuv2,  // Nuv(0..2), the cloud ("nuvola"): three ovals that move with its handle
    LabNuv,            // the cloud's handle: the small square the user drags to move the cloud
    Label2, Label3,    // hidden labels whose captions give the cloud's x and y, set as it moves
    Asta,              // the anemometer's mast ("asta", pole), a blue line riding with the tracker
    Anel,              // the anemometer's cup arm, the line joining its two cups
    Ane0, Ane1,        // Ane(0), Ane(1): the anemometer's cups, which turn while the wind is on
    // On the window, windowed.
    SunMinus, SunPlus,   // the "-" and "+" buttons: move the sun back or on along its course
    Testa0,              // Testa(0), the sensor head ("testa"): grey box with the four sensors
    Testa1,              // Testa(1), the ground cabinet: lamps, dials and the speed control
    Braccio0, Braccio1,  // Braccio(0), Braccio(1): the telescopic arm's lower and upper pieces
    Braccio2,            // Braccio(2): the left end stop of the cabinet's travel
    Braccio3,            // Braccio(3): the bar joining the cabinet to the anemometer's mast
    Braccio4,            // Braccio(4): the right end stop of the cabinet's travel
    Frame2,              // the I/O panel at the lower right
    // In the cabinet Testa(1).
    FcO0, FcO1,  // FcO(0), FcO(1): the horizontal axis's end lamps ("fine corsa"), home and far
                 // end; red while the axis stands at that end
    FcV0, FcV1,  // FcV(0), FcV(1): the same for the vertical axis
    Vento,       // the wind lamp ("vento"): red while the wind input is on, green while it is off
    AlmV,        // the dot that turns on the upper dial as the vertical motor steps
    AlmO,        // the dot that turns on the lower dial as the horizontal motor steps
    Vel,         // the speed control: a vertical bar giving the cycle period in ms
    // In the head Testa(0).
    FT1, FT2, FT3, FT4,  // FT(1..4): the light sensors, top, left, bottom, right; grey = reading
    FTL0, FTL1,          // FTL(0), FTL(1): the two strokes of the X-shaped shade between them
    // In the I/O panel Frame2.
    Label1,                  // the panel's title
    PTxt,                    // the time of day, as text
    Label5,                  // "OUT", before the OUT toggles
    Label4,                  // "IN", before the IN toggles
    Chk0, Chk1, Chk2, Chk3,  // Chk(0..3), the OUT toggles: the controller's motor commands,
                             // horizontal toward home / away, vertical toward home / away; the
                             // interlock keeps an axis's two from being on together
    Ck0, Ck1, Ck2, Ck3,      // Ck(0..3), the IN toggles: the controller's inputs, the two home
                             // switches (set by the axes), the wind (the user's), and a spare
    CAD0, CAD1, CAD2, CAD3,  // CAD(0..3), the analogue bars: CAD(n - 1) shows sensor FT(n)'s
                             // reading, 0..255, as sent to the controller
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

enum class TimerId : std::uint8_t {
    TimSun,   // the sun's timer: each tick moves the sun along its course
    TimAnem,  // the anemometer's timer: turns the cups; enabled while the wind is on
    Tim,      // the pacing timer: its tick ends each cycle's wait; set to the speed control
    Count
};
constexpr int kTimerCount = static_cast<int>(TimerId::Count);

}  // namespace tb
