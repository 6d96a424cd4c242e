#ifndef BTNDIM_DRIVER_OUTCOME_H_
#define BTNDIM_DRIVER_OUTCOME_H_

namespace btndim {

// What an entry's line says after its name field: a fixed text, and for the failures that name
// a file, which name follows it. Takes no memory, so once a copy is named nothing can keep its
// line from saying so.
struct Outcome {
  enum class Naming { kNone, kInput, kCopy };
  const char* text;
  Naming naming = Naming::kNone;
};

// The prefix that marks a copy, and that a copy's name starts with.
inline constexpr char kCopyPrefix[] = "DIS";

// The outcome texts, apart from the image's result codes of the same names. The outcomes start
// with a space; the failures that name a file follow the name field directly, and the line
// (EntryLine) ends them with the name, a full stop and the line's end.
namespace message {
inline constexpr char kAlreadyDisabled[] = " Button is already disabled! Prefix 'DIS' found.\n";
inline constexpr char kTooBig[] = " File dimensions are too big!\n";
inline constexpr char kTruncated[] = " File is truncated!\n";
inline constexpr char kUnsupported[] = " File format is not supported!\n";
inline constexpr char kCopyExists[] = " Disabled button already exists!\n";
inline constexpr char kSucceeded[] = " Successfully Disabled!\n";
inline constexpr char kCannotOpen[] = "Could not open the file: ";
inline constexpr char kCannotRead[] = "Could not read the file: ";
inline constexpr char kCannotCreate[] = "Could not create output file: ";
inline constexpr char kCannotWrite[] = "Could not write output file: ";
inline constexpr char kNoMemory[] = " Not enough memory to convert this file!\n";
}  // namespace message

}  // namespace btndim

#endif  // BTNDIM_DRIVER_OUTCOME_H_
