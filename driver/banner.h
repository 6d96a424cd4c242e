#ifndef BTNDIM_DRIVER_BANNER_H_
#define BTNDIM_DRIVER_BANNER_H_

namespace btndim {

// Writes the banner that opens every run, in one piece.
void PrintBanner();

}  // namespace btndim

#endif  // BTNDIM_DRIVER_BANNER_H_
