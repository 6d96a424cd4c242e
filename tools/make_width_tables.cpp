// make_width_tables UNICODE_DATA EAST_ASIAN_WIDTH PROP_LIST OUTPUT: writes OUTPUT, the tables of
// the code points a terminal draws in no column and in two, from the Unicode Character Database
// files UnicodeData.txt, EastAsianWidth.txt and PropList.txt (Debian: unicode-data, in
// /usr/share/unicode), by the rules of the C library's wcwidth, which terminals follow:
// - none: nonspacing and enclosing marks (Mn, Me); format characters (Cf) but the soft hyphen
//   U+00AD and the prepended concatenation marks (U+0600 and the like, drawn as a sign); the
//   Hangul medial vowels and final consonants, U+1160 to U+11FF and U+D7B0 to U+D7FF, which join
//   the syllable before them;
// - two: East Asian Wide and Fullwidth (W, F), which takes in the emoji shown as emoji, and the
//   circled numbers on black squares U+3248 to U+324F and the Yijing hexagrams U+4DC0 to U+4DFF,
//   which the C library draws wide as their CJK neighbours;
// - one: every other.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr char32_t kCodePoints = 0x110000;

struct Range {
  char32_t first;
  char32_t last;
};

// "0041" or "3400..4DBF" as a range in `range`; false if it is neither.
bool ParseRange(const std::string& text, Range& range) {
  try {
    const std::size_t dots = text.find("..");
    range.first = static_cast<char32_t>(std::stoul(text.substr(0, dots), nullptr, 16));
    range.last = dots == std::string::npos
                     ? range.first
                     : static_cast<char32_t>(std::stoul(text.substr(dots + 2), nullptr, 16));
  } catch (const std::exception&) {
    return false;
  }
  return range.first <= range.last && range.last < kCodePoints;
}

std::string Trimmed(const std::string& text) {
  const std::size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(" \t") + 1 - begin);
}

// Marks every code point of UnicodeData.txt whose general category draws no column. A range
// of code points is two lines, "<..., First>" and "<..., Last>".
bool ReadZeroWidth(const std::string& path, std::vector<bool>& zero) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  char32_t range_start = kCodePoints;  // the "First>" line's code point; kCodePoints: none
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, ';');) fields.push_back(field);
    if (fields.size() < 3) continue;
    Range code{0, 0};
    if (!ParseRange(fields[0], code)) return false;
    if (fields[1].find(", First>") != std::string::npos) {
      range_start = code.first;
      continue;
    }
    if (fields[1].find(", Last>") != std::string::npos && range_start < kCodePoints) {
      code.first = range_start;
    }
    range_start = kCodePoints;
    const std::string& category = fields[2];
    const bool none =
        category == "Mn" || category == "Me" || (category == "Cf" && code.first != 0xAD);
    for (char32_t c = code.first; c <= code.last; ++c) zero[c] = none;
  }
  return true;
}

// Reads a property file of the Unicode data, lines of "CODE[..CODE] ; VALUE # comment", and
// marks every code point whose value `wanted` accepts. Its first line names the file and the
// Unicode version ("# EastAsianWidth-15.0.0.txt"), which goes to `version`.
template <typename Wanted>
bool ReadPropertyFile(const std::string& path, Wanted wanted, std::vector<bool>& marked,
                      std::string& version) {
  std::ifstream in(path);
  std::string line;
  if (!in || !std::getline(in, line)) return false;
  const std::size_t dash = line.find('-');
  const std::size_t suffix = line.find(".txt");
  if (dash == std::string::npos || suffix == std::string::npos || suffix < dash) return false;
  version = line.substr(dash + 1, suffix - dash - 1);
  while (std::getline(in, line)) {
    const std::string data = Trimmed(line.substr(0, line.find('#')));
    if (data.empty()) continue;
    const std::size_t semicolon = data.find(';');
    if (semicolon == std::string::npos) return false;
    Range code{0, 0};
    if (!ParseRange(Trimmed(data.substr(0, semicolon)), code)) return false;
    if (!wanted(Trimmed(data.substr(semicolon + 1)))) continue;
    for (char32_t c = code.first; c <= code.last; ++c) marked[c] = true;
  }
  return true;
}

void Mark(std::vector<bool>& marked, char32_t first, char32_t last, bool value) {
  for (char32_t c = first; c <= last; ++c) marked[c] = value;
}

std::vector<Range> RangesOf(const std::vector<bool>& marked) {
  std::vector<Range> ranges;
  for (char32_t c = 0; c < kCodePoints; ++c) {
    if (!marked[c]) continue;
    if (!ranges.empty() && ranges.back().last + 1 == c) {
      ranges.back().last = c;
    } else {
      ranges.push_back({c, c});
    }
  }
  return ranges;
}

void WriteTable(std::ostream& out, const char* name, const std::vector<Range>& ranges) {
  out << "constexpr CodePointRange " << name << "[] = {\n";
  char entry[40];
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    std::snprintf(entry, sizeof entry, "{0x%05X, 0x%05X},", static_cast<unsigned>(ranges[i].first),
                  static_cast<unsigned>(ranges[i].last));
    out << (i % 4 == 0 ? "    " : " ") << entry
        << (i % 4 == 3 || i + 1 == ranges.size() ? "\n" : "");
  }
  out << "};\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: make_width_tables UNICODE_DATA EAST_ASIAN_WIDTH PROP_LIST OUTPUT\n";
    return 2;
  }
  std::vector<bool> zero(kCodePoints, false);
  std::vector<bool> wide(kCodePoints, false);
  std::vector<bool> drawn_sign(kCodePoints, false);
  std::string version;
  std::string prop_list_version;
  if (!ReadZeroWidth(argv[1], zero)) {
    std::cerr << "make_width_tables: cannot read " << argv[1] << "\n";
    return 1;
  }
  const auto is_wide = [](const std::string& value) { return value == "W" || value == "F"; };
  if (!ReadPropertyFile(argv[2], is_wide, wide, version)) {
    std::cerr << "make_width_tables: cannot read " << argv[2] << "\n";
    return 1;
  }
  const auto is_sign = [](const std::string& value) {
    return value == "Prepended_Concatenation_Mark";
  };
  if (!ReadPropertyFile(argv[3], is_sign, drawn_sign, prop_list_version) ||
      prop_list_version != version) {
    std::cerr << "make_width_tables: cannot read " << argv[3] << ", or not of Unicode " << version
              << "\n";
    return 1;
  }
  for (char32_t c = 0; c < kCodePoints; ++c) zero[c] = zero[c] && !drawn_sign[c];
  Mark(zero, 0x1160, 0x11FF, true);
  Mark(zero, 0xD7B0, 0xD7FF, true);
  Mark(wide, 0x3248, 0x324F, true);
  Mark(wide, 0x4DC0, 0x4DFF, true);
  // A mark that is also East Asian Wide (U+302A, say) sits on the character before it.
  for (char32_t c = 0; c < kCodePoints; ++c) wide[c] = wide[c] && !zero[c];

  std::ostringstream out;
  out << "// Generated from the Unicode Character Database " << version
      << " (UnicodeData.txt, EastAsianWidth.txt,\n"
         "// PropList.txt) by: make_width_tables UnicodeData.txt EastAsianWidth.txt PropList.txt\n"
         "// text/column_tables.inc\n"
         "// (cmake --build --preset dev --target width_tables). Do not edit.\n\n";
  out << "// Unicode " << version << ": code points a terminal draws in no column.\n";
  WriteTable(out, "kZeroWidth", RangesOf(zero));
  out << "\n// Unicode " << version << ": code points a terminal draws in two columns.\n";
  WriteTable(out, "kWide", RangesOf(wide));
  std::ofstream file(argv[4], std::ios::binary);
  file << out.str();
  if (!file.flush()) {
    std::cerr << "make_width_tables: cannot write " << argv[4] << "\n";
    return 1;
  }
  return 0;
}
