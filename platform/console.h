#ifndef BTNDIM_PLATFORM_CONSOLE_H_
#define BTNDIM_PLATFORM_CONSOLE_H_

#include <string_view>

namespace btndim {

// Writes `text` unchanged to the console device: the terminal the program runs in, never standard
// output, so redirecting standard output captures none of it. Without a console, or when the
// console stops taking text, the text is lost and the caller carries on. Never allocates and
// never throws, on every system, so it serves where memory has run out.
void ConsolePrint(std::string_view text);

}  // namespace btndim

#endif  // BTNDIM_PLATFORM_CONSOLE_H_
