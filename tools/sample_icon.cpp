/*
 * Draws the test icon one pixel at a time, row by row from y = 0, with no state kept between
 * calls. The distance from the centre decides between coloured disc and grey square, and one
 * diagonal light factor shades both.
 */
#include "tools/sample_icon.h"

#include <algorithm>
#include <cmath>

namespace btndim::tools {
namespace {

// Clamping comes first because the shine can push a bright channel past 255, and converting such a
// double to a byte is undefined.
std::uint8_t Channel(double value) {
  return static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0));
}

}  // namespace

std::vector<Bgra> SampleIconPixels(std::uint16_t width, std::uint16_t height, unsigned seed,
                                   bool transparent_corners) {
  std::vector<Bgra> pixels;
  pixels.reserve(static_cast<std::size_t>(width) * height);
  // Six hues, 60 degrees apart, so seed 6 repeats seed 0. The 2.094 below is about a third of a
  // turn.
  const double hue = (seed % 6) / 6.0 * 2.0 * 3.141592653589793;
  const double base_r = 128 + 127 * std::cos(hue);
  const double base_g = 128 + 127 * std::cos(hue - 2.094);
  const double base_b = 128 + 127 * std::cos(hue + 2.094);
  const double cx = (width - 1) / 2.0;
  const double cy = (height - 1) / 2.0;
  const double radius = std::min(width, height) * 0.38;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double dx = x - cx;
      const double dy = y - cy;
      const double distance = std::sqrt(dx * dx + dy * dy);
      // Light from the top left: brighter up there, darker towards the bottom right.
      const double light = 1.0 - 0.5 * (x + y) / std::max(1.0, double(width + height - 2));
      Bgra p;
      if (distance <= radius) {
        const double shine = 1.0 + 0.6 * (1.0 - distance / std::max(radius, 1.0));
        p = {Channel(base_b * light * shine), Channel(base_g * light * shine),
             Channel(base_r * light * shine), 255};
      } else {
        const bool edge = x < 2 || y < 2 || x >= width - 2 || y >= height - 2;
        const double grey = edge ? 230 * light : 70 * light;
        p = {Channel(grey), Channel(grey), Channel(grey * 0.9), 255};
        // For 32 by 32 the limit is 15.5 * 1.25, about 19.4: a corner pixel, 21.9 away, turns
        // transparent, while the middle of a side, about 15.5 away, stays opaque.
        if (transparent_corners && distance > std::min(cx, cy) * 1.25) p.alpha = 0;
      }
      pixels.push_back(p);
    }
  }
  return pixels;
}

}  // namespace btndim::tools
