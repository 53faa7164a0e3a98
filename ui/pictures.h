#pragma once
// The two pictures of the window, drawn at start-up: the ground cabinet and the moon.

#include <vector>

#include "ui/element.h"

namespace tb {

struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;  // row by row from the top-left corner

    PixelImage(int w, int h, Rgb fill) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
    Rgb at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    void set(int x, int y, Rgb c) {
        if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<size_t>(y) * width + x] = c;
    }
};

// 87 x 229: grey cabinet with its ventilation grille, emblem, small sun and two blue dials.
const PixelImage& cabinetPicture();
// 68 x 77: a white crescent, horns to the right, on the night-sky colour.
const PixelImage& moonPicture();

const PixelImage* pictureFor(Picture);

}  // namespace tb
