/*
 * Decides a plot's format from its file name and writes the picture, rendering the SVG to PNG
 * first when asked. The kind that check_plot_file_name sets is what write_plot_file expects.
 */
#include "tools/mline/files/plot_file.hpp"

#include <cctype>

#include "plot/png_render.hpp"
#include "tools/mline/files/destination.hpp"

namespace mline {

namespace {

bool ends_in(const std::string& path, std::string_view suffix) {
    // A name that is nothing but the suffix, such as ".png", is refused. The suffix must be passed
    // in lower case, as only the path's letters are folded.
    if (path.size() <= suffix.size()) return false;
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(path[path.size() - suffix.size() + i])) !=
            suffix[i])
            return false;
    return true;
}

} // namespace

std::optional<run_failure> check_plot_file_name(std::string_view option, const std::string& path,
                                                plot_file_kind& kind) {
    const std::string named = std::string(option) + " " + path;
    if (ends_in(path, ".svg")) {
        kind = plot_file_kind::svg;
        return std::nullopt;
    }
    if (ends_in(path, ".png")) {
        kind = plot_file_kind::png;
        if (!png_rendering_available())
            return run_failure{named + ": " + png_unavailable_reason(), 1};
        return std::nullopt;
    }
    return run_failure{named + ": a plot file's name ends in .svg or .png", 2};
}

std::optional<run_failure> write_plot_file(const std::string& path, plot_file_kind kind,
                                           const std::string& svg, int dpi) {
    std::string png;
    if (kind == plot_file_kind::png) {
        std::string error;
        // The divisor is a double, so 150 dpi gives a scale of 150 / 96 = 1.5625. Rendering comes
        // before the destination is opened, so a failed render leaves an existing file untouched.
        std::optional<std::string> rendered = render_png(svg, dpi / svg_pixels_per_inch, error);
        if (!rendered) return run_failure{"cannot draw " + path + ": " + error, 1};
        png = std::move(*rendered);
    }
    destination file(path);
    file.sink().append(kind == plot_file_kind::png ? png : svg);
    return file.finish();
}

} // namespace mline
