#ifndef BTNDIM_IMAGE_VALUE_FORM_H_
#define BTNDIM_IMAGE_VALUE_FORM_H_

#include <cstddef>

namespace btndim {

// How one stored value of a TGA file (a pixel, or a colour-map entry) holds its colours, and so
// what the disabled-look map touches in it.
enum class ValueForm {
  kIndex8,       // a colour-map index of 1 byte: no colour of its own, never mapped
  kIndex16,      // a colour-map index of 2 bytes, little-endian: never mapped
  kGrey8,        // one grey byte
  kGreyAlpha16,  // a grey byte, then an alpha byte that stays
  kBgr555,       // 16 bits, little-endian: blue, green, red in 5 bits each; the top bit stays
  kBgr24,        // blue, green, red bytes
  kBgra32,       // blue, green, red bytes, then an alpha byte that stays
};

// Bytes per value.
[[nodiscard]] constexpr std::size_t ValueSize(ValueForm form) {
  switch (form) {
    case ValueForm::kIndex8:
    case ValueForm::kGrey8:
      return 1;
    case ValueForm::kIndex16:
    case ValueForm::kGreyAlpha16:
    case ValueForm::kBgr555:
      return 2;
    case ValueForm::kBgr24:
      return 3;
    case ValueForm::kBgra32:
      return 4;
  }
  return 1;
}

}  // namespace btndim

#endif  // BTNDIM_IMAGE_VALUE_FORM_H_
