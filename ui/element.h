#pragma once
// One element of the window as plain data: what it is, where it lies and how it looks.

#include <cstdint>
#include <string>

#include "ui/element_ids.h"

namespace tb {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend constexpr bool operator==(Rgb, Rgb) = default;
};

namespace colours {
constexpr Rgb red{255, 0, 0};
constexpr Rgb green{0, 255, 0};
constexpr Rgb black{0, 0, 0};
constexpr Rgb white{255, 255, 255};
constexpr Rgb buttonFace{240, 240, 240};
}  // namespace colours

enum class Kind : std::uint8_t {
    PushButton, ToggleButton, Frame, HScrollBar, VScrollBar, PictureBox,  // windowed
    Label, Image, Shape, Line                                             // painted on the container
};

// Windowed elements are child windows of their own; the others are painted on their container.
// Every kind is named: a new kind that is not sorted here fails to compile (-Werror=switch).
constexpr bool isWindowed(Kind k) {
    switch (k) {
        case Kind::PushButton: case Kind::ToggleButton: case Kind::Frame:
        case Kind::HScrollBar: case Kind::VScrollBar: case Kind::PictureBox:
            return true;
        case Kind::Label: case Kind::Image: case Kind::Shape: case Kind::Line:
            return false;
    }
    return false;  // not reached: every kind is handled above
}

enum class Container : std::uint8_t { Window, Frame2, Testa0, Testa1 };
enum class ShapeForm : std::uint8_t { Rectangle, Oval, Circle };
enum class Border : std::uint8_t { None, Flat, Sunken };
enum class Align : std::uint8_t { Left, Centre };
enum class Picture : std::uint8_t { None, Cabinet, Moon };

struct Element {
    Id id{};
    const char* name = "";  // set name, e.g. "Chk"
    int index = -1;         // index in the numbered set, -1 for a single element
    Kind kind{};
    Container container{};

    // Box in the container's pixels, kept exactly as handed over (fractions included).
    double left = 0, top = 0, width = 0, height = 0;
    // Lines: end points and pen width instead of the box.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int lineWidth = 1;

    ShapeForm shape = ShapeForm::Rectangle;
    bool outline = true;             // shapes: 1-pixel black outline
    Rgb back = colours::buttonFace;  // fill of shapes, background of the rest
    Rgb fore = colours::black;       // text and line colour
    bool opaque = true;              // labels: background painted
    Border border = Border::None;
    Align align = Align::Left;
    double fontPoints = 0;  // 0: no text
    std::string caption;
    Picture picture = Picture::None;
    bool flat = false;  // buttons drawn as plain rectangles

    bool visible = true;
    bool enabled = true;
    int value = 0, minimum = 0, maximum = 0;  // toggles and scroll bars
};

struct Timer {
    int interval = 0;  // milliseconds
    bool enabled = false;
};

}  // namespace tb
