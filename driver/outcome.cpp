/*
 * Ends an entry's line with its outcome text and, for some failures, a file name.
 */
#include "driver/outcome.h"

#include <string_view>

namespace btndim {

void AppendOutcome(EntryLine& line, const Outcome& outcome, std::string_view visible_name) {
  line.Append(outcome.text);
  // Texts without a name bring their own newline.
  if (outcome.naming == Outcome::Naming::kNone) return;
  // For a.tga this gives DISa.tga.
  if (outcome.naming == Outcome::Naming::kCopy) line.Append(kCopyPrefix);
  line.Append(visible_name);
  line.Append(".\n");
}

}  // namespace btndim
