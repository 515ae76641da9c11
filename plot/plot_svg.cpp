/*
 * Builds an SVG document as one growing string: the constructor writes the root element and a
 * white background, the drawing calls append elements, and finish closes the root and hands the
 * string over. Later elements are painted over earlier ones, so the order of calls is the stacking
 * order. The contents of text and label are escaped, but colours, dashes, clip ids and path data
 * go out as given and must already be valid inside a quoted attribute.
 */
#include "plot/plot_svg.hpp"

#include <cmath>
#include <cstdio>

#include "plot/plot_text.hpp"

namespace mline {

// A value that would round to zero is replaced by 0.0 first, so that -0.004 gives "0.00" and not
// "-0.00".
std::string px(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", std::fabs(v) < 0.005 ? 0.0 : v);
    return buf;
}

namespace {

const char* anchor_name(text_anchor a) {
    return a == text_anchor::start ? "start" : a == text_anchor::middle ? "middle" : "end";
}

} // namespace

// The root's font size of 13 is what text and label rely on when they leave the attribute out;
// change the three together.
svg_canvas::svg_canvas(double width, double height) {
    const std::string w = px(width), h = px(height);
    out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out_ += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h +
            "\" viewBox=\"0 0 " + w + " " + h + "\" font-family=\"sans-serif\" font-size=\"13\">\n";
    out_ += "<rect width=\"" + w + "\" height=\"" + h + "\" fill=\"white\"/>\n";
}

// Appends to a tag that is still open; the caller closes it. Width 1 and a solid line are SVG's
// defaults and are left out.
void svg_canvas::stroke_attributes(const stroke_style& s) {
    out_ += " stroke=\"";
    out_ += s.colour;
    out_ += '"';
    if (s.width != 1) out_ += " stroke-width=\"" + px(s.width) + "\"";
    if (!s.dash.empty()) {
        out_ += " stroke-dasharray=\"";
        out_ += s.dash;
        out_ += '"';
    }
}

void svg_canvas::line(double x1, double y1, double x2, double y2, const stroke_style& s) {
    out_ += "<line x1=\"" + px(x1) + "\" y1=\"" + px(y1) + "\" x2=\"" + px(x2) + "\" y2=\"" +
            px(y2) + "\"";
    stroke_attributes(s);
    out_ += "/>\n";
}

void svg_canvas::rect(double x, double y, double w, double h, std::string_view fill,
                      const stroke_style& s) {
    out_ += "<rect x=\"" + px(x) + "\" y=\"" + px(y) + "\" width=\"" + px(w) + "\" height=\"" +
            px(h) + "\" fill=\"";
    out_ += fill;
    out_ += '"';
    stroke_attributes(s);
    out_ += "/>\n";
}

void svg_canvas::circle(double cx, double cy, double r, std::string_view fill,
                        const stroke_style& s) {
    out_ += "<circle cx=\"" + px(cx) + "\" cy=\"" + px(cy) + "\" r=\"" + px(r) + "\" fill=\"";
    out_ += fill;
    out_ += '"';
    stroke_attributes(s);
    out_ += "/>\n";
}

void svg_canvas::polyline(const std::vector<std::pair<double, double>>& points,
                          const stroke_style& s, std::string_view clip) {
    // An empty run writes nothing, so a caller may flush its points without checking them.
    if (points.empty()) return;
    out_ += "<polyline fill=\"none\"";
    stroke_attributes(s);
    out_ += " stroke-linejoin=\"round\"";
    if (!clip.empty()) {
        out_ += " clip-path=\"url(#";
        out_ += clip;
        out_ += ")\"";
    }
    out_ += " points=\"";
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i) out_ += ' ';
        out_ += px(points[i].first) + "," + px(points[i].second);
    }
    out_ += "\"/>\n";
}

void svg_canvas::text(double x, double y, std::string_view text, text_anchor anchor, double font_px,
                      double rotate_deg) {
    out_ += "<text";
    // Rotated text sits at the origin of a moved coordinate system, so it turns about its own
    // anchor point (x, y) and not about the picture's corner.
    if (rotate_deg != 0)
        out_ +=
            " transform=\"translate(" + px(x) + " " + px(y) + ") rotate(" + px(rotate_deg) + ")\"";
    else
        out_ += " x=\"" + px(x) + "\" y=\"" + px(y) + "\"";
    out_ += " text-anchor=\"";
    out_ += anchor_name(anchor);
    out_ += '"';
    if (font_px != 13) out_ += " font-size=\"" + px(font_px) + "\"";
    out_ += ">" + xml_escaped(text) + "</text>\n";
}

void svg_canvas::label(double x, double y, const tick_label& label, text_anchor anchor,
                       double font_px) {
    if (label.exponent.empty()) {
        text(x, y, label.text, anchor, font_px);
        return;
    }
    out_ += "<text x=\"" + px(x) + "\" y=\"" + px(y) + "\" text-anchor=\"";
    out_ += anchor_name(anchor);
    out_ += '"';
    if (font_px != 13) out_ += " font-size=\"" + px(font_px) + "\"";
    // The exponent is a smaller tspan shifted up: at font_px 13 it is 9.75 px high and raised by
    // 5.85. It stays in the same text element, so the anchor applies to base and exponent
    // together.
    out_ += ">" + xml_escaped(label.text) + "<tspan dy=\"" + px(-0.45 * font_px) +
            "\" font-size=\"" + px(0.75 * font_px) + "\">" + xml_escaped(label.exponent) +
            "</tspan></text>\n";
}

void svg_canvas::path(const std::string& d, std::string_view fill, const stroke_style& s,
                      std::string_view clip) {
    out_ += "<path d=\"" + d + "\" fill=\"";
    out_ += fill;
    out_ += '"';
    stroke_attributes(s);
    if (!clip.empty()) {
        out_ += " clip-path=\"url(#";
        out_ += clip;
        out_ += ")\"";
    }
    out_ += "/>\n";
}

// Draws nothing by itself: the shape takes effect where an element or group names its id, which
// must be unique in the document.
void svg_canvas::clip_rect(std::string_view id, double x, double y, double w, double h) {
    out_ += "<clipPath id=\"";
    out_ += id;
    out_ += "\"><rect x=\"" + px(x) + "\" y=\"" + px(y) + "\" width=\"" + px(w) + "\" height=\"" +
            px(h) + "\"/></clipPath>\n";
}

void svg_canvas::clip_circle(std::string_view id, double cx, double cy, double r) {
    out_ += "<clipPath id=\"";
    out_ += id;
    out_ +=
        "\"><circle cx=\"" + px(cx) + "\" cy=\"" + px(cy) + "\" r=\"" + px(r) + "\"/></clipPath>\n";
}

// Opens a group that end_clip must close before finish, or the XML is not well formed.
void svg_canvas::begin_clip(std::string_view id) {
    out_ += "<g clip-path=\"url(#";
    out_ += id;
    out_ += ")\">\n";
}

void svg_canvas::end_clip() {
    out_ += "</g>\n";
}

// Moves the document out of the canvas, so it is the last call made on it.
std::string svg_canvas::finish() {
    out_ += "</svg>\n";
    return std::move(out_);
}

} // namespace mline
