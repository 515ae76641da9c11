/*
 * Turns SVG text into PNG bytes: the librsvg and cairo functions are looked up once into a table,
 * and render_png then parses the SVG, paints it on a white surface, reduces its colours and
 * encodes it into a string. A failed load is kept as a sentence in the table, which is tested
 * before the function pointers are used. Without MLINE_PNG the same four public functions are
 * compiled as stubs that refuse with a reason.
 */
#include "plot/png_render.hpp"

#ifdef MLINE_PNG
#include <cairo.h>
#include <cmath>
#include <dlfcn.h>
#include <librsvg/rsvg.h>
#include <memory>
#endif

#ifndef MLINE_TARGET_PROCESSOR
// Must be a string literal, as it is joined to its neighbours at compile time in
// png_unavailable_reason.
#define MLINE_TARGET_PROCESSOR "this processor"
#endif

namespace mline {

#ifdef MLINE_PNG

namespace {

// The two libraries by their sonames, with the Debian package that holds each.
constexpr const char* rsvg_soname = "librsvg-2.so.2";
constexpr const char* cairo_soname = "libcairo.so.2";

// Compares the characters, not the pointers. Any other name gives null, and the failure sentence
// then leaves the package out.
const char* package_of(std::string_view soname) {
    if (soname == rsvg_soname) return "librsvg2-2";
    if (soname == cairo_soname) return "libcairo2";
    return nullptr;
}

// A library opened for good (never closed: glib's types cannot be unloaded), or the sentence
// that says why it cannot be.
void* open_library(const char* soname, std::string& failure) {
    // Clears an error left by an earlier call, so that the text read below belongs to this dlopen.
    dlerror();
    // RTLD_NOW resolves the symbols here, so an unresolved one shows up as a load failure and not
    // in the middle of a rendering. RTLD_LOCAL keeps them out of the global scope; they are
    // reached through the handle.
    void* h = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (h) return h;
    const char* said = dlerror();
    std::string why = said ? said : "not found";
    // dlerror begins with the file name; the sentence names it once.
    const std::string prefix = std::string(soname) + ": ";
    // "librsvg-2.so.2: cannot open shared object file" becomes "cannot open shared object file".
    if (why.starts_with(prefix)) why.erase(0, prefix.size());
    const char* package = package_of(soname);
    failure = std::string("cannot write PNG: ") + soname +
              (package ? std::string(" (Debian package ") + package + ")" : std::string()) +
              " cannot be loaded: " + why + "; write an .svg file";
    return nullptr;
}

// The functions the rendering calls, looked up in the loaded libraries; g_object_unref and
// g_error_free come through librsvg, which depends on glib.
struct png_functions {
    // decltype takes the type from the library's header without using the function, so the
    // pointers match the declarations and nothing has to be linked.
    decltype(&rsvg_handle_new_from_data) new_from_data = nullptr;
    decltype(&rsvg_handle_get_intrinsic_size_in_pixels) intrinsic_size = nullptr;
    decltype(&rsvg_handle_render_document) render_document = nullptr;
    decltype(&g_object_unref) object_unref = nullptr;
    decltype(&g_error_free) error_free = nullptr;
    decltype(&cairo_image_surface_create) surface_create = nullptr;
    decltype(&cairo_surface_status) surface_status = nullptr;
    decltype(&cairo_surface_destroy) surface_destroy = nullptr;
    decltype(&cairo_create) create = nullptr;
    decltype(&cairo_destroy) destroy = nullptr;
    decltype(&cairo_set_source_rgb) set_source_rgb = nullptr;
    decltype(&cairo_paint) paint = nullptr;
    decltype(&cairo_surface_flush) surface_flush = nullptr;
    decltype(&cairo_surface_mark_dirty) mark_dirty = nullptr;
    decltype(&cairo_image_surface_get_data) get_data = nullptr;
    decltype(&cairo_image_surface_get_stride) get_stride = nullptr;
    decltype(&cairo_image_surface_get_width) get_width = nullptr;
    decltype(&cairo_image_surface_get_height) get_height = nullptr;
    decltype(&cairo_surface_write_to_png_stream) write_to_png_stream = nullptr;
    std::string failure; // "" when every function was found
};

// The first failure sticks: later calls return at once, so the sentence names the first function
// that was not found. F is deduced from the table's member, which gives dlsym's untyped pointer
// its signature.
template <class F>
void look_up(void* library, const char* soname, const char* name, F& f, std::string& failure) {
    if (!failure.empty()) return;
    f = reinterpret_cast<F>(dlsym(library, name));
    if (!f)
        failure = std::string("cannot write PNG: ") + soname + " has no " + name +
                  " (too old a version); write an .svg file";
}

png_functions load_png_functions() {
    png_functions f;
    void* rsvg = open_library(rsvg_soname, f.failure);
    // Cairo is not tried after librsvg has failed, so the first sentence is not overwritten.
    void* cairo = rsvg ? open_library(cairo_soname, f.failure) : nullptr;
    if (!rsvg || !cairo) return f;
    std::string& e = f.failure;
    look_up(rsvg, rsvg_soname, "rsvg_handle_new_from_data", f.new_from_data, e);
    look_up(rsvg, rsvg_soname, "rsvg_handle_get_intrinsic_size_in_pixels", f.intrinsic_size, e);
    look_up(rsvg, rsvg_soname, "rsvg_handle_render_document", f.render_document, e);
    look_up(rsvg, rsvg_soname, "g_object_unref", f.object_unref, e);
    look_up(rsvg, rsvg_soname, "g_error_free", f.error_free, e);
    look_up(cairo, cairo_soname, "cairo_image_surface_create", f.surface_create, e);
    look_up(cairo, cairo_soname, "cairo_surface_status", f.surface_status, e);
    look_up(cairo, cairo_soname, "cairo_surface_destroy", f.surface_destroy, e);
    look_up(cairo, cairo_soname, "cairo_create", f.create, e);
    look_up(cairo, cairo_soname, "cairo_destroy", f.destroy, e);
    look_up(cairo, cairo_soname, "cairo_set_source_rgb", f.set_source_rgb, e);
    look_up(cairo, cairo_soname, "cairo_paint", f.paint, e);
    look_up(cairo, cairo_soname, "cairo_surface_flush", f.surface_flush, e);
    look_up(cairo, cairo_soname, "cairo_surface_mark_dirty", f.mark_dirty, e);
    look_up(cairo, cairo_soname, "cairo_image_surface_get_data", f.get_data, e);
    look_up(cairo, cairo_soname, "cairo_image_surface_get_stride", f.get_stride, e);
    look_up(cairo, cairo_soname, "cairo_image_surface_get_width", f.get_width, e);
    look_up(cairo, cairo_soname, "cairo_image_surface_get_height", f.get_height, e);
    look_up(cairo, cairo_soname, "cairo_surface_write_to_png_stream", f.write_to_png_stream, e);
    return f;
}

// Loaded once, at the first PNG request of the process (a thread-safe static).
const png_functions& png_library() {
    // A failure is kept as well: a library installed while the process runs is not noticed until
    // the next start.
    static const png_functions loaded = load_png_functions();
    return loaded;
}

// Cairo's write callback: closure is the std::string that render_png passes, and the pieces are
// appended in the order they arrive.
cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Each channel rounded to one of 16 levels: the antialiased edges keep their look, and the
// picture has so few distinct colours that it compresses to about half.
void posterize(const png_functions& f, cairo_surface_t* s) {
    unsigned char* data = f.get_data(s);
    const int stride = f.get_stride(s);
    const int w = f.get_width(s), h = f.get_height(s);
    for (int y = 0; y < h; ++y) {
        // Rows are stride bytes apart, which may be more than 4 * w. The cast makes the product
        // wider than int, so that it does not overflow on a large picture.
        unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
        // Steps of 17 put 16 levels exactly on 0 to 255: 8 becomes 0, 9 becomes 17, 200 becomes
        // 204, and 255 stays 255, so white is unchanged. The loop covers the four bytes of a pixel
        // alike; the one RGB24 does not use has no effect.
        for (int x = 0; x < 4 * w; ++x)
            row[x] = static_cast<unsigned char>((row[x] + 8) / 17 * 17);
    }
}

// Takes over e: the message is copied before the error that owns it is freed. A null e gives the
// fallback.
std::string take_message(const png_functions& f, GError* e, const char* fallback) {
    std::string m = e && e->message ? e->message : fallback;
    if (e) f.error_free(e);
    return m;
}

} // namespace

bool png_rendering_available() {
    return png_library().failure.empty();
}

std::string png_unavailable_reason() {
    return png_library().failure;
}

std::string shared_library_failure(const char* soname) {
    std::string failure;
    // The handle is dropped but the library stays loaded; the table of png_library is not touched.
    open_library(soname, failure);
    return failure;
}

std::optional<std::string> render_png(std::string_view svg, double scale, std::string& error) {
    const png_functions& f = png_library();
    if (!f.failure.empty()) {
        error = f.failure;
        return std::nullopt;
    }
    // The deleters refer to the static table, which outlives them. The owners below are destroyed
    // in reverse order: context, surface, then handle.
    const auto unref = [&f](RsvgHandle* h) { f.object_unref(h); };
    const auto destroy_surface = [&f](cairo_surface_t* s) { f.surface_destroy(s); };
    const auto destroy_context = [&f](cairo_t* c) { f.destroy(c); };
    GError* e = nullptr;
    std::unique_ptr<RsvgHandle, decltype(unref)> handle(
        f.new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &e), unref);
    if (!handle) {
        error = "the picture cannot be read: " + take_message(f, e, "bad SVG");
        return std::nullopt;
    }
    gdouble w = 0, h = 0;
    // Written as !(w > 0) so that NaN is refused along with zero and negative sizes.
    if (!f.intrinsic_size(handle.get(), &w, &h) || !(w > 0) || !(h > 0)) {
        error = "the picture has no size in pixels";
        return std::nullopt;
    }
    // Rounded up so that a partly covered last pixel is kept: 612.3 at scale 2 gives 1225.
    const int pw = static_cast<int>(std::ceil(w * scale));
    const int ph = static_cast<int>(std::ceil(h * scale));
    std::unique_ptr<cairo_surface_t, decltype(destroy_surface)> surface(
        f.surface_create(CAIRO_FORMAT_RGB24, pw, ph), destroy_surface);
    // Cairo returns a surface in an error state and not a null pointer, so the status is what has
    // to be tested.
    if (f.surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        error = "no memory for a picture of " + std::to_string(pw) + " by " + std::to_string(ph);
        return std::nullopt;
    }
    std::unique_ptr<cairo_t, decltype(destroy_context)> cr(f.create(surface.get()),
                                                           destroy_context);
    // RGB24 has no transparency, so parts the SVG leaves unpainted would come out black without
    // this.
    f.set_source_rgb(cr.get(), 1, 1, 1);
    f.paint(cr.get());
    // The viewport does the scaling: librsvg fits the document into the whole surface.
    const RsvgRectangle viewport{0, 0, static_cast<double>(pw), static_cast<double>(ph)};
    // e is still null here, as GLib requires, because a failed parse has already returned.
    if (!f.render_document(handle.get(), cr.get(), &viewport, &e)) {
        error = "the picture cannot be rendered: " + take_message(f, e, "librsvg failed");
        return std::nullopt;
    }
    // The pixels are changed behind cairo's back: flush finishes pending drawing before posterize
    // reads them, and mark_dirty tells cairo that they changed before it encodes them.
    f.surface_flush(surface.get());
    posterize(f, surface.get());
    f.mark_dirty(surface.get());
    std::string png;
    if (f.write_to_png_stream(surface.get(), append_bytes, &png) != CAIRO_STATUS_SUCCESS) {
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

// Fails through error just as the full build does when a library is absent, so callers need no
// test of the build.
std::optional<std::string> render_png(std::string_view, double, std::string& error) {
    error = png_unavailable_reason();
    return std::nullopt;
}

std::string shared_library_failure(const char*) {
    return png_unavailable_reason();
}

#endif

} // namespace mline
