#pragma once
// Which way a figure gets better lives with the figures' names, where a scenario file's
// tolerances are checked against it.
#include "runner/scenario/figure_direction.h"
