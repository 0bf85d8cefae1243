// Writes MAINICON, the XPM picture of gui/app/MainIcon.cpp, as the Windows icon file that the
// program's resources hold: one 32 x 32 picture in the 16 standard colours, 766 bytes. Built and
// run on the build machine (scripts/test-windows.sh checks that MainIcon.ico is its output):
//   c++ -std=c++20 -Isrc src/gui/win/tools/make_main_icon.cpp src/gui/app/MainIcon.cpp
//       -o make_main_icon && ./make_main_icon src/gui/win/MainIcon.ico
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "gui/app/MainIcon.h"

namespace {

// The 16 colours of a 4-bit Windows picture, in the system's order, as 0xRRGGBB.
constexpr std::array<std::uint32_t, 16> kPalette = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

void Put16(std::string& out, unsigned value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_main_icon OUTPUT.ico\n");
    return 2;
  }
  int width = 0, height = 0, colours = 0, chars = 0;
  std::istringstream(vindrel::MAINICON[0]) >> width >> height >> colours >> chars;
  if (width != 32 || height != 32 || chars != 1) {
    std::fprintf(stderr, "MAINICON is not a 32 x 32 picture with one character a pixel\n");
    return 1;
  }
  // Each XPM colour to its palette index, -1 for "None" (transparent).
  std::map<char, int> index_of;
  for (int i = 1; i <= colours; ++i) {
    const std::string line = vindrel::MAINICON[i];
    const std::string value = line.substr(line.rfind(' ') + 1);
    int index = -1;
    if (value != "None") {
      const auto rgb = static_cast<std::uint32_t>(std::stoul(value.substr(1), nullptr, 16));
      for (int p = 0; p < 16; ++p) {
        if (kPalette[p] == rgb) index = p;
      }
      if (index < 0) {
        std::fprintf(stderr, "colour %s is not one of the 16\n", value.c_str());
        return 1;
      }
    }
    index_of[line[0]] = index;
  }

  constexpr std::uint32_t kXorSize = 32 * 16, kAndSize = 32 * 4;
  constexpr std::uint32_t kImageSize = 40 + 16 * 4 + kXorSize + kAndSize;
  std::string out;
  Put16(out, 0);  // reserved
  Put16(out, 1);  // an icon
  Put16(out, 1);  // one picture
  out += static_cast<char>(32);
  out += static_cast<char>(32);
  out += static_cast<char>(16);
  out += '\0';
  Put16(out, 1);  // planes
  Put16(out, 4);  // bits a pixel
  Put32(out, kImageSize);
  Put32(out, 6 + 16);
  Put32(out, 40);  // BITMAPINFOHEADER
  Put32(out, 32);
  Put32(out, 64);  // the colour picture and the mask
  Put16(out, 1);
  Put16(out, 4);
  Put32(out, 0);
  Put32(out, kXorSize + kAndSize);
  for (int i = 0; i < 4; ++i) Put32(out, 0);
  for (std::uint32_t rgb : kPalette) {
    out += static_cast<char>(rgb & 0xFF);
    out += static_cast<char>((rgb >> 8) & 0xFF);
    out += static_cast<char>((rgb >> 16) & 0xFF);
    out += '\0';
  }
  const char* const* rows = vindrel::MAINICON + 1 + colours;
  for (int y = 31; y >= 0; --y) {  // bottom row first
    for (int x = 0; x < 32; x += 2) {
      const int left = std::max(0, index_of.at(rows[y][x]));
      const int right = std::max(0, index_of.at(rows[y][x + 1]));
      out += static_cast<char>((left << 4) | right);
    }
  }
  for (int y = 31; y >= 0; --y) {
    for (int x = 0; x < 32; x += 8) {
      unsigned bits = 0;
      for (int b = 0; b < 8; ++b) {
        if (index_of.at(rows[y][x + b]) < 0) bits |= 0x80u >> b;
      }
      out += static_cast<char>(bits);
    }
  }
  std::ofstream(argv[1], std::ios::binary)
      .write(out.data(), static_cast<std::streamsize>(out.size()));
  return out.size() == 766 ? 0 : 1;
}
