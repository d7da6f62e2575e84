// Reading back a screenshot in the end-to-end tests: a PNG file as RGB rows.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

struct Image {
  uint32_t width = 0, height = 0;
  std::vector<std::vector<uint8_t>> rows;  // RGB
};

// False when the file cannot be read or is not RGB.
inline bool ReadPng(const std::filesystem::path& file, Image* image) {
  FILE* f = fopen(file.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_read_png(png, info, PNG_TRANSFORM_STRIP_ALPHA | PNG_TRANSFORM_STRIP_16 | PNG_TRANSFORM_EXPAND,
               nullptr);
  image->width = png_get_image_width(png, info);
  image->height = png_get_image_height(png, info);
  bool rgb = png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB;
  png_bytepp rows = png_get_rows(png, info);
  for (uint32_t y = 0; rgb && y < image->height; ++y)
    image->rows.emplace_back(rows[y], rows[y] + 3 * image->width);
  png_destroy_read_struct(&png, &info, nullptr);
  fclose(f);
  return rgb;
}
