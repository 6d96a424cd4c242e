#ifndef BTNDIM_IMAGE_MAKE_VALUES_DISABLED_H_
#define BTNDIM_IMAGE_MAKE_VALUES_DISABLED_H_

#include <cstddef>
#include <cstdint>

#include "image/value_form.h"

namespace btndim {

// Gives `count` values stored one after another in `form` their disabled look in place: every
// 8-bit colour byte through DisabledChannel; every 5-bit channel widened to 8 bits, mapped and
// narrowed back to the nearest 5-bit value; alpha bytes, the top bit of a 16-bit colour and
// colour-map indices unchanged.
// Uses SSE2 where the processor has it.
void MakeValuesDisabled(std::uint8_t* values, std::size_t count, ValueForm form);

// The same by the portable code alone, which every build compiles and the processors without
// SSE2 run; the tests run it beside MakeValuesDisabled.
void MakeValuesDisabledPortably(std::uint8_t* values, std::size_t count, ValueForm form);

}  // namespace btndim

#endif  // BTNDIM_IMAGE_MAKE_VALUES_DISABLED_H_
