#pragma once
// The I/O panel's handlers: the interlock between the two opposite commands of an axis, and
// the wind input.

#include "core/state.h"
#include "ui/element_model.h"

namespace tb {

void Chk_Click(State&, ElementModel&, int index);
void Ck_Click(State&, ElementModel&, int index);

}  // namespace tb
