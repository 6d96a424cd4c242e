#ifndef BTNDIM_TESTS_SUPPORT_SANITIZERS_H_
#define BTNDIM_TESTS_SUPPORT_SANITIZERS_H_

namespace btndim::testing {

// Whether this build runs under AddressSanitizer, whose shadow memory takes terabytes of
// addresses, so that an address-space limit makes no sense there.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

}  // namespace btndim::testing

#endif  // BTNDIM_TESTS_SUPPORT_SANITIZERS_H_
