#pragma once
// The simulated world: sun and sky, the tracker's two axes and arm, the four light sensors,
// the cloud and the anemometer. Each procedure reads and writes the state record and the
// window's elements, and nothing else.

#include <cstdint>

#include "core/state.h"
#include "ui/element_model.h"
#include "world/limits.h"

namespace tb {

// Sun and sky.
void TimSun_Timer(State&, ElementModel&);
void SunPlus_Click(State&);
void SunMinus_Click(State&);

// Tracker axes and arm. Direction 0 steps toward home, any other value away from it.
void MoveO(State&, ElementModel&, std::int16_t direction);
void MoveV(State&, ElementModel&, std::int16_t direction);

// Light sensors.
void PlaceHead(const State&, ElementModel&, double x, std::int16_t y);
void ReadSensor(const State&, ElementModel&, std::int16_t n);
// Whether a sun in direction `degrees` (0 right, 90 up) raises sensor n; bounds excluded.
bool inSensorSector(int n, double degrees);
// The distance from the sun to the cloud that decides the shade, and the shade itself: closer
// than 60 pixels the sun is behind the cloud and no sensor sees a direction.
double shadeDistance(const State&);
bool sunBehindCloud(const State&);
// The point of the sun that the sensors take the direction to: its centre, 2 px left and 4 up.
struct Point { double x = 0, y = 0; };
Point sensorAimPoint(const State&);
// The head's centre, as the sensors read it back from the head element.
Point headCentre(const ElementModel&);
// How far the head's centre is from the point the sensors aim at, px: how well the tracker
// follows the sun.
double trackingError(const State&, const ElementModel&);

// Cloud and wind.
void MoveCloud(State&, ElementModel&, double x, std::int16_t y);
void Form_DragDrop(State&, ElementModel&, float X, float Y);
void TimAnem_Timer(State&);
void DrawAnemometer(const State&, ElementModel&);

}  // namespace tb
