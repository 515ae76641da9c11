// Pictures as pixels for the plot tests: an SVG rendered in-process by librsvg on cairo, or
// a PNG file read back by cairo; colours compared with a tolerance, because edges are
// antialiased.
#pragma once

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

struct rgb {
    int r, g, b;
};

inline rgb rgb_of(std::string_view hex) { // "#rrggbb"
    const auto byte = [&](std::size_t at) {
        return static_cast<int>(std::strtol(std::string(hex.substr(at, 2)).c_str(), nullptr, 16));
    };
    return {byte(1), byte(3), byte(5)};
}

struct picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels; // 0x00RRGGBB, rows from the top

    rgb at(int x, int y) const {
        const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
        return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                static_cast<int>(p & 0xFF)};
    }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

inline bool near(rgb a, rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

inline bool dark(rgb c) {
    return c.r < 110 && c.g < 110 && c.b < 110;
}

inline picture picture_of_surface(cairo_surface_t* s) {
    picture p;
    cairo_surface_flush(s);
    p.width = cairo_image_surface_get_width(s);
    p.height = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            p.pixels.push_back(*reinterpret_cast<const std::uint32_t*>(data + y * stride + 4 * x) &
                               0xFFFFFF);
    return p;
}

// The SVG on white at scale pixels per SVG pixel; an empty picture if it cannot be read.
inline picture render_svg(const std::string& svg, double scale) {
    RsvgHandle* h =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), nullptr);
    if (!h) return {};
    gdouble w = 0, hh = 0;
    rsvg_handle_get_intrinsic_size_in_pixels(h, &w, &hh);
    const int pw = static_cast<int>(w * scale + 0.5), ph = static_cast<int>(hh * scale + 0.5);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pw, ph);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    const RsvgRectangle viewport{0, 0, static_cast<double>(pw), static_cast<double>(ph)};
    rsvg_handle_render_document(h, cr, &viewport, nullptr);
    picture p = picture_of_surface(s);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    g_object_unref(h);
    return p;
}

inline picture read_png(const std::string& path) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    picture p;
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        // A PNG with alpha comes back premultiplied on black: paint it on white first.
        cairo_surface_t* flat =
            cairo_image_surface_create(CAIRO_FORMAT_RGB24, cairo_image_surface_get_width(s),
                                       cairo_image_surface_get_height(s));
        cairo_t* cr = cairo_create(flat);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_surface(cr, s, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        p = picture_of_surface(flat);
        cairo_surface_destroy(flat);
    }
    cairo_surface_destroy(s);
    return p;
}
