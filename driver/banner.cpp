#include "driver/banner.h"

#include "driver/banner_config.h"
#include "platform/console.h"

namespace btndim {

void PrintBanner() {
  ConsolePrint(
      "This executive was coded by BREMIX and is used to disable Warcraft3 32 bit\n"
      "tga buttons. This reads all *.tga files in current directory and if file\n"
      "dimension is less or equal to 64x64 then it creates a disabled copy\n"
      "of button and saves with filename DIS+FileName. Note that it won't\n"
      "act on files which name has 'DIS' prefix also it won't overwrite files,\n"
      "so if you already have file with name DIS+FileName it won't do nothing.\n"
      "\tThis file was loaded from %s\n"
      "\tFeedback to %s\n",
      kBannerHost, kBannerFeedback);
}

}  // namespace btndim
