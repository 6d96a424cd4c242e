#include "driver/banner.h"

#include <cstring>
#include <string_view>

#include "driver/banner_config.h"
#include "platform/console.h"

namespace btndim {
namespace {

constexpr char kBannerText[] =
    "This executive was coded by BREMIX and is used to disable Warcraft3 32 bit\n"
    "tga buttons. This reads all *.tga files in current directory and if file\n"
    "dimension is less or equal to 64x64 then it creates a disabled copy\n"
    "of button and saves with filename DIS+FileName. Note that it won't\n"
    "act on files which name has 'DIS' prefix also it won't overwrite files,\n"
    "so if you already have file with name DIS+FileName it won't do nothing.\n"
    "\tThis file was loaded from ";
constexpr char kFeedback[] = "\n\tFeedback to ";
constexpr char kEnd[] = "\n";

// Appends the text of the array `piece`, without its final zero, at `at`.
template <std::size_t N>
char* Append(char* at, const char (&piece)[N]) {
  std::memcpy(at, piece, N - 1);
  return at + N - 1;
}

}  // namespace

void PrintBanner() {
  // Put together on the stack, all sizes known when built, and written in one piece.
  char banner[sizeof kBannerText + sizeof kBannerHost + sizeof kFeedback + sizeof kBannerFeedback +
              sizeof kEnd];
  char* end = Append(banner, kBannerText);
  end = Append(end, kBannerHost);
  end = Append(end, kFeedback);
  end = Append(end, kBannerFeedback);
  end = Append(end, kEnd);
  ConsolePrint(std::string_view(banner, static_cast<std::size_t>(end - banner)));
}

}  // namespace btndim
