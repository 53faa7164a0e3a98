/*
 * Builds the window's start state once and hands it out as constant data. Small builders fill in
 * one Element each; buildTable writes a row per element with them, then files the rows by id, and
 * layoutTable keeps the result. The start timers are kept the same way. Covering order does not
 * come from the order of the rows but from separate id lists per container, so a new element needs
 * a row and also an entry in the list that fits its container and its isWindowed() answer.
 */
#include "ui/layout.h"

#include "ui/window_limits.h"

#include <algorithm>
#include <string>

namespace tb {
namespace {

using C = Container;

// The other builders start from this one. Whatever is not set here keeps Element's defaults, so a
// row is visible, enabled, opaque and without text until a builder or the row itself says
// otherwise.
Element base(Id id, const char* name, int index, Kind kind, C in, double l, double t, double w, double h) {
    Element e;
    e.id = id;
    e.name = name;
    e.index = index;
    e.kind = kind;
    e.container = in;
    e.left = l;
    e.top = t;
    e.width = w;
    e.height = h;
    return e;
}

// The fill goes into `back`, the field that setBack changes later. The outline is on unless the
// row turns it off, as the cloud's ovals do so that no black edges show where they overlap.
Element shape(Id id, const char* name, int index, C in, ShapeForm form, double l, double t, double w,
              double h, Rgb fill, bool outline = true) {
    Element e = base(id, name, index, Kind::Shape, in, l, t, w, h);
    e.shape = form;
    e.back = fill;
    e.outline = outline;
    return e;
}

// The box stays all zero because a line's place is in its end points alone; code that reads left
// or width of a line gets 0. The colour goes into `fore`, not `back` as for shapes.
Element line(Id id, const char* name, int index, C in, double x1, double y1, double x2, double y2,
             int width, Rgb colour) {
    Element e = base(id, name, index, Kind::Line, in, 0, 0, 0, 0);
    e.x1 = x1;
    e.y1 = y1;
    e.x2 = x2;
    e.y2 = y2;
    e.lineWidth = width;
    e.fore = colour;
    return e;
}

// Labels are single elements, hence index -1. With `opaque` false the `back` colour is not
// painted, and `points` 0 means no text, as for the cloud's handle.
Element label(Id id, const char* name, C in, double l, double t, double w, double h, std::string caption,
              Rgb fore, Rgb back, bool opaque, Align align, double points, Border border) {
    Element e = base(id, name, -1, Kind::Label, in, l, t, w, h);
    e.caption = std::move(caption);
    e.fore = fore;
    e.back = back;
    e.opaque = opaque;
    e.align = align;
    e.fontPoints = points;
    e.border = border;
    return e;
}

// Makes the Braccio pieces, all placed on the window itself. A disabled button ignores clicks;
// only Braccio(3) is built enabled, so it is the one piece whose click reaches the handler.
Element flatButton(Id id, int index, double l, double t, double w, double h, bool enabled) {
    Element e = base(id, "Braccio", index, Kind::PushButton, C::Window, l, t, w, h);
    e.flat = true;
    e.enabled = enabled;
    return e;
}

// The index serves as caption too, so Chk(2) reads "2". The start value is written straight into
// the data and runs no click handler, unlike a later setValue that changes it; anything that
// depends on it must start out in agreement.
Element toggle(Id id, const char* name, int index, double l, double t, int value, bool enabled) {
    Element e = base(id, name, index, Kind::ToggleButton, C::Frame2, l, t, 25, 25);
    e.caption = std::to_string(index);
    e.fontPoints = 12;
    e.value = value;
    e.enabled = enabled;
    e.maximum = 1;
    return e;
}

// The start value is stored as given, without being brought into range, so each row must keep
// minimum <= value <= maximum itself.
Element bar(Id id, const char* name, int index, Kind kind, C in, double l, double t, double w, double h,
            int minimum, int maximum, int value) {
    Element e = base(id, name, index, kind, in, l, t, w, h);
    e.minimum = minimum;
    e.maximum = maximum;
    e.value = value;
    return e;
}

std::array<Element, kElementCount> buildTable() {
    constexpr Rgb yellow{255, 255, 0};
    constexpr Rgb panelText{255, 255, 0};
    // Only a filler for the labels built with `opaque` false, where the background colour is not
    // painted.
    const Rgb none{};
    // Rows may stand in any order, since each is filed by its id. Rows that need a field no
    // builder takes are made by a lambda called on the spot. Positions count from the element's
    // container, not from the window: FT(1) at 16, 0 lies in the head at 448, 16, so at about 464,
    // 16 in the window, borders aside.
    Element rows[] = {
        // Sky, meadow, sun and moon.
        shape(Id::Prato, "Prato", -1, C::Window, ShapeForm::Rectangle, 0, 360, kWindowWidth, 265, {0, 255, 0}),
        shape(Id::Sun, "Sun", -1, C::Window, ShapeForm::Circle, 176, 288, 57, 56, yellow),
        [] {
            Element e = base(Id::Moon, "Moon", -1, Kind::Image, C::Window, 752, 16, 68, 77);
            e.picture = Picture::Moon;
            return e;
        }(),
        [] {
            Element e = base(Id::SunMinus, "SunMinus", -1, Kind::PushButton, C::Window, 848, 40, 25, 25);
            e.caption = "-";
            e.fontPoints = 12;
            return e;
        }(),
        [] {
            Element e = base(Id::SunPlus, "SunPlus", -1, Kind::PushButton, C::Window, 872, 40, 25, 25);
            e.caption = "+";
            e.fontPoints = 12;
            return e;
        }(),

        // The cloud.
        shape(Id::Nuv0, "Nuv", 0, C::Window, ShapeForm::Oval, 176, 104, 113, 81, colours::white, false),
        shape(Id::Nuv1, "Nuv", 1, C::Window, ShapeForm::Oval, 208, 128, 81, 81, colours::white, false),
        shape(Id::Nuv2, "Nuv", 2, C::Window, ShapeForm::Oval, 216, 80, 105, 97, colours::white, false),
        label(Id::LabNuv, "LabNuv", C::Window, 224, 120, 10, 10, "", colours::black, colours::white, true,
              Align::Left, 0, Border::Flat),
        [&] {
            Element e = label(Id::Label2, "Label2", C::Window, 624, 56, 33, 25, "", colours::black,
                              colours::buttonFace, true, Align::Left, 8.25, Border::None);
            // Hidden, yet still a full element: its caption can be set and read while nothing is
            // shown.
            e.visible = false;
            return e;
        }(),
        [&] {
            Element e = label(Id::Label3, "Label3", C::Window, 624, 88, 33, 25, "", colours::black,
                              colours::buttonFace, true, Align::Left, 8.25, Border::None);
            e.visible = false;
            return e;
        }(),

        // The tracker.
        [] {
            Element e = base(Id::Testa1, "Testa", 1, Kind::PictureBox, C::Window, 40, 112, 88, 225);
            e.picture = Picture::Cabinet;
            e.back = colours::black;
            return e;
        }(),
        shape(Id::FcO0, "FcO", 0, C::Testa1, ShapeForm::Circle, 16, 0, 9, 9, colours::red),
        shape(Id::FcV0, "FcV", 0, C::Testa1, ShapeForm::Circle, 32, 0, 9, 9, colours::red),
        shape(Id::FcV1, "FcV", 1, C::Testa1, ShapeForm::Circle, 48, 0, 9, 9, colours::green),
        shape(Id::FcO1, "FcO", 1, C::Testa1, ShapeForm::Circle, 64, 0, 9, 9, colours::green),
        shape(Id::Vento, "Vento", -1, C::Testa1, ShapeForm::Circle, 72, 32, 9, 9, colours::red),
        shape(Id::AlmV, "AlmV", -1, C::Testa1, ShapeForm::Circle, 40, 96, 9, 9, colours::white),
        shape(Id::AlmO, "AlmO", -1, C::Testa1, ShapeForm::Circle, 40, 160, 9, 9, colours::white),
        bar(Id::Vel, "Vel", -1, Kind::VScrollBar, C::Testa1, 4, 96, 9, 113, kMinSpeed, kMaxSpeed, kMaxSpeed),
        flatButton(Id::Braccio0, 0, 376, 72, 26, 185, false),
        flatButton(Id::Braccio1, 1, 408, 72, 20, 185, false),
        [] {
            Element e = base(Id::Testa0, "Testa", 0, Kind::PictureBox, C::Window, 448, 16, 58, 58);
            e.back = {128, 128, 128};
            return e;
        }(),
        shape(Id::FT1, "FT", 1, C::Testa0, ShapeForm::Circle, 16, 0, 25, 25, colours::white),
        shape(Id::FT2, "FT", 2, C::Testa0, ShapeForm::Circle, 0, 16, 25, 25, {224, 224, 224}),
        shape(Id::FT3, "FT", 3, C::Testa0, ShapeForm::Circle, 16, 32, 25, 25, {192, 192, 192}),
        shape(Id::FT4, "FT", 4, C::Testa0, ShapeForm::Circle, 32, 16, 25, 25, {128, 128, 128}),
        line(Id::FTL0, "FTL", 0, C::Testa0, 8, 8, 48, 48, 3, colours::black),
        line(Id::FTL1, "FTL", 1, C::Testa0, 48, 8, 8, 48, 3, colours::black),
        flatButton(Id::Braccio3, 3, 168, 392, 31, 25, true),
        flatButton(Id::Braccio2, 2, 0, 560, 20, 33, false),
        flatButton(Id::Braccio4, 4, 770, 560, 20, 33, false),

        // The anemometer.
        line(Id::Asta, "Asta", -1, C::Window, 480, 232, 480, 432, 6, {0, 0, 255}),
        line(Id::Anel, "Anel", -1, C::Window, 648, 232, 680, 232, 3, colours::black),
        shape(Id::Ane0, "Ane", 0, C::Window, ShapeForm::Circle, 536, 224, 17, 17, {64, 64, 64}),
        shape(Id::Ane1, "Ane", 1, C::Window, ShapeForm::Circle, 568, 224, 17, 17, {224, 224, 224}),

        // The I/O panel.
        [] {
            Element e = base(Id::Frame2, "Frame2", -1, Kind::Frame, C::Window, 792, 376, 137, 249);
            e.back = {64, 64, 64};
            return e;
        }(),
        label(Id::Label1, "Label1", C::Frame2, 24, 8, 89, 17, "ZELTRA 1.3", panelText, none, false, Align::Left,
              12, Border::None),
        label(Id::PTxt, "PTxt", C::Frame2, 8, 32, 121, 25, "", {0, 64, 0}, {128, 255, 128}, true, Align::Centre,
              9.75, Border::Sunken),
        label(Id::Label5, "Label5", C::Frame2, 4, 80, 25, 17, "OUT", panelText, none, false, Align::Centre, 8.25,
              Border::Flat),
        toggle(Id::Chk0, "Chk", 0, 32, 72, 0, true),
        toggle(Id::Chk1, "Chk", 1, 56, 72, 0, true),
        toggle(Id::Chk2, "Chk", 2, 80, 72, 0, true),
        toggle(Id::Chk3, "Chk", 3, 104, 72, 0, true),
        label(Id::Label4, "Label4", C::Frame2, 4, 104, 25, 17, "IN", panelText, none, false, Align::Centre, 8.25,
              Border::Flat),
        toggle(Id::Ck0, "Ck", 0, 32, 104, 1, false),
        toggle(Id::Ck1, "Ck", 1, 56, 104, 1, false),
        toggle(Id::Ck2, "Ck", 2, 80, 104, 0, true),
        toggle(Id::Ck3, "Ck", 3, 104, 104, 0, true),
        bar(Id::CAD3, "CAD", 3, Kind::HScrollBar, C::Frame2, 8, 152, 121, 17, 0, 255, 0),
        bar(Id::CAD2, "CAD", 2, Kind::HScrollBar, C::Frame2, 8, 176, 121, 17, 0, 255, 0),
        bar(Id::CAD1, "CAD", 1, Kind::HScrollBar, C::Frame2, 8, 200, 121, 17, 0, 255, 0),
        bar(Id::CAD0, "CAD", 0, Kind::HScrollBar, C::Frame2, 8, 224, 121, 17, 0, 255, 0),
    };
    // This compares counts only. A row that repeats an id would still pass if another id had none;
    // the later row would then win and the slot without a row would keep a default Element.
    static_assert(std::size(rows) == kElementCount, "every element has one row");

    std::array<Element, kElementCount> table;
    // Filing by id lets the model index the table directly. SunMinus, for example, is row 3
    // counted from 0, but its id is 13, so it lands in slot 13.
    for (const Element& row : rows) table[static_cast<int>(row.id)] = row;
    return table;
}

// The first id is the one in front. The head comes before both arm pieces and so hides the ends of
// the arm behind it; Braccio(0) in turn covers Braccio(1) where they overlap.
constexpr Id kWindowWindowed[] = {Id::SunMinus, Id::SunPlus,  Id::Braccio4, Id::Frame2,   Id::Braccio3,
                                  Id::Testa1,   Id::Braccio2, Id::Testa0,   Id::Braccio0, Id::Braccio1};
// Prato stands before the cloud and the sun, so both disappear behind the meadow when they sink
// below its top edge. The cloud stands before the sun and can cover it, and LabNuv before the
// ovals, so the handle stays visible on the cloud.
constexpr Id kWindowPainted[] = {Id::Moon, Id::Label3, Id::Label2, Id::Ane1,   Id::Ane0, Id::Anel, Id::Asta,
                                 Id::Prato, Id::LabNuv, Id::Nuv2,  Id::Nuv1, Id::Nuv0, Id::Sun};
// Order matters even between neighbours: toggles are 25 wide but 24 apart, so Chk(0) spans 32 to
// 57 and Chk(1) starts at 56. The shared pixel column belongs to whichever is listed first, here
// Chk(1).
constexpr Id kFrameWindowed[] = {Id::Chk3, Id::Chk2, Id::Chk1, Id::Chk0, Id::CAD3, Id::CAD2,
                                 Id::CAD1, Id::CAD0, Id::Ck0,  Id::Ck3,  Id::Ck2,  Id::Ck1};
constexpr Id kFramePainted[] = {Id::Label5, Id::Label4, Id::PTxt, Id::Label1};
constexpr Id kCabinetWindowed[] = {Id::Vel};
constexpr Id kCabinetPainted[] = {Id::Vento, Id::FcO1, Id::FcV1, Id::AlmO, Id::AlmV, Id::FcV0, Id::FcO0};
// The two strokes come first, so the shade is drawn across the sensors rather than under them.
constexpr Id kHeadPainted[] = {Id::FTL1, Id::FTL0, Id::FT4, Id::FT3, Id::FT2, Id::FT1};

}  // namespace

// The table is built on the first call and lives until the program ends, so the reference stays
// valid. It is constant: code that moves or recolours elements must work on a copy, and the start
// state stays available.
const std::array<Element, kElementCount>& layoutTable() {
    static const std::array<Element, kElementCount> table = buildTable();
    return table;
}

const std::array<Timer, kTimerCount>& startTimers() {
    static const std::array<Timer, kTimerCount> timers = [] {
        // Zeroed first, so a timer given no entry below would start disabled with interval 0.
        // Entries are placed by TimerId, and their order here does not matter.
        std::array<Timer, kTimerCount> t{};
        t[static_cast<int>(TimerId::TimSun)] = {kSunTickMs, true};
        t[static_cast<int>(TimerId::TimAnem)] = {5, true};
        t[static_cast<int>(TimerId::Tim)] = {100, true};
        return t;
    }();
    return timers;
}

// The spans refer to constant arrays of static duration, so callers may keep them. With no default
// case, the compiler can point out a Container value that is not handled.
std::span<const Id> windowedFrontToBack(Container c) {
    switch (c) {
        case Container::Window: return kWindowWindowed;
        case Container::Frame2: return kFrameWindowed;
        case Container::Testa1: return kCabinetWindowed;
        // The head has no child windows; its sensors and strokes are all painted, so the span is
        // empty and a loop over it does nothing.
        case Container::Testa0: return {};
    }
    return {};
}

std::span<const Id> paintedFrontToBack(Container c) {
    switch (c) {
        case Container::Window: return kWindowPainted;
        case Container::Frame2: return kFramePainted;
        case Container::Testa1: return kCabinetPainted;
        case Container::Testa0: return kHeadPainted;
    }
    // Reached only by a value outside the named containers, which gets an empty list.
    return {};
}

}  // namespace tb
