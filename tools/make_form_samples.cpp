// make_form_samples DIR: writes into DIR (made if missing; it must be empty) one button icon in
// every TGA form btndim converts, named after its form: rle24.tga, mapped8x32.tga, ...

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "tools/output_folder.h"
#include "tools/sample_icon.h"
#include "tools/tga_bytes.h"
#include "tools/tga_forms.h"

int main(int argc, char** argv) {
  int status = 0;
  const std::optional<std::filesystem::path> folder =
      btndim::tools::OutputFolder(argc, argv, "make_form_samples", status);
  if (!folder) return status;
  const std::filesystem::path& dir = *folder;
  constexpr std::uint16_t kSide = 32;
  const auto pixels = btndim::tools::SampleIconPixels(kSide, kSide, 4, true);
  for (const btndim::tools::TgaForm& form : btndim::tools::EveryForm()) {
    const std::filesystem::path path = dir / (std::string(form.name) + ".tga");
    if (!btndim::tools::WriteBytes(path.string(),
                                   btndim::tools::TgaFileInForm(form, kSide, kSide, pixels))) {
      std::fprintf(stderr, "make_form_samples: cannot write %s\n", path.string().c_str());
      return 1;
    }
  }
  std::printf("make_form_samples: %zu icons in %s\n", btndim::tools::EveryForm().size(),
              dir.string().c_str());
  return 0;
}
