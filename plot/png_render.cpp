#include "plot/png_render.hpp"

#ifdef MLINE_PNG
#include <cairo.h>
#include <cmath>
#include <librsvg/rsvg.h>
#include <memory>
#endif

#ifndef MLINE_TARGET_PROCESSOR
#define MLINE_TARGET_PROCESSOR "this processor"
#endif

namespace mline {

#ifdef MLINE_PNG

bool png_rendering_available() {
    return true;
}

std::string png_unavailable_reason() {
    return "";
}

namespace {

struct gobject_unref {
    void operator()(RsvgHandle* h) const { g_object_unref(h); }
};
struct surface_destroy {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct context_destroy {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};

cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Each channel rounded to one of 16 levels: the antialiased edges keep their look, and the
// picture has so few distinct colours that it compresses to about half.
void posterize(cairo_surface_t* s) {
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    for (int y = 0; y < h; ++y) {
        unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < 4 * w; ++x)
            row[x] = static_cast<unsigned char>((row[x] + 8) / 17 * 17);
    }
}

std::string take_message(GError* e, const char* fallback) {
    std::string m = e && e->message ? e->message : fallback;
    if (e) g_error_free(e);
    return m;
}

} // namespace

std::optional<std::string> render_png(std::string_view svg, double scale, std::string& error) {
    GError* e = nullptr;
    std::unique_ptr<RsvgHandle, gobject_unref> handle(
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &e));
    if (!handle) {
        error = "the picture cannot be read: " + take_message(e, "bad SVG");
        return std::nullopt;
    }
    gdouble w = 0, h = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &w, &h) || !(w > 0) || !(h > 0)) {
        error = "the picture has no size in pixels";
        return std::nullopt;
    }
    const int pw = static_cast<int>(std::ceil(w * scale));
    const int ph = static_cast<int>(std::ceil(h * scale));
    std::unique_ptr<cairo_surface_t, surface_destroy> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, pw, ph));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        error = "no memory for a picture of " + std::to_string(pw) + " by " + std::to_string(ph);
        return std::nullopt;
    }
    std::unique_ptr<cairo_t, context_destroy> cr(cairo_create(surface.get()));
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
    const RsvgRectangle viewport{0, 0, static_cast<double>(pw), static_cast<double>(ph)};
    if (!rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &e)) {
        error = "the picture cannot be rendered: " + take_message(e, "librsvg failed");
        return std::nullopt;
    }
    cairo_surface_flush(surface.get());
    posterize(surface.get());
    cairo_surface_mark_dirty(surface.get());
    std::string png;
    if (cairo_surface_write_to_png_stream(surface.get(), append_bytes, &png) !=
        CAIRO_STATUS_SUCCESS) {
        error = "the picture cannot be encoded as PNG";
        return std::nullopt;
    }
    return png;
}

#else

bool png_rendering_available() {
    return false;
}

std::string png_unavailable_reason() {
    return "this mline (built for " MLINE_TARGET_PROCESSOR
           " without librsvg, MICROSTRIP_PNG=OFF) cannot write PNG; write an .svg file";
}

std::optional<std::string> render_png(std::string_view, double, std::string& error) {
    error = png_unavailable_reason();
    return std::nullopt;
}

#endif

} // namespace mline
