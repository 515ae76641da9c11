// The SVG elements the plots are drawn with, coordinates in pixels to two decimals.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plot/plot_axis.hpp"

namespace mline {

enum class text_anchor { start, middle, end };

struct stroke_style {
    std::string_view colour = "black";
    double width = 1;
    std::string_view dash = ""; // an SVG dash array, empty for a solid line
};

class svg_canvas {
  public:
    svg_canvas(double width, double height);
    void line(double x1, double y1, double x2, double y2, const stroke_style& s);
    void rect(double x, double y, double w, double h, std::string_view fill, const stroke_style& s);
    void circle(double cx, double cy, double r, std::string_view fill, const stroke_style& s);
    // A polyline through the points; clip names a clip path made by clip_rect or clip_circle.
    void polyline(const std::vector<std::pair<double, double>>& points, const stroke_style& s,
                  std::string_view clip = "");
    void text(double x, double y, std::string_view text, text_anchor anchor, double font_px,
              double rotate_deg = 0);
    void label(double x, double y, const tick_label& label, text_anchor anchor, double font_px);
    // A path given in SVG path syntax.
    void path(const std::string& d, std::string_view fill, const stroke_style& s,
              std::string_view clip = "");
    void clip_rect(std::string_view id, double x, double y, double w, double h);
    void clip_circle(std::string_view id, double cx, double cy, double r);
    // The elements between begin_clip and end_clip are drawn inside the named clip path.
    void begin_clip(std::string_view id);
    void end_clip();
    std::string finish();

  private:
    void stroke_attributes(const stroke_style& s);
    std::string out_;
};

// Two decimals, as every coordinate of the plots is written.
std::string px(double v);

} // namespace mline
