// The same work as the library's benchmarks (Work.h) through cairo on an 8-bit alpha
// surface without anti-aliasing (CAIRO_FORMAT_A8, CAIRO_ANTIALIAS_NONE), under our names
// with "Cairo/" in front. The alpha value stands for the colour number, and the SOURCE
// operator writes it as our copy mode does. Pixel centres sit at half coordinates in
// cairo, so every point moves by half a pixel to cover the pixels ours does. Patterned
// fills repeat an 8x8 surface of the pattern. Cairo has no flood fill.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <memory>
#include <vector>

#include "../Work.h"

namespace bench {
namespace {

constexpr double Half = 0.5;

// The surface stores alpha alone, so red, green and blue do not matter. Dividing by 255 makes the
// stored byte equal the colour number: 9 / 255.0 is written as 9.
void SetColor(cairo_t* cr, uint8_t color) { cairo_set_source_rgba(cr, 0, 0, 0, color / 255.0); }

// The surface draws straight into pixels without owning them, so the buffer must stay in place and
// outlive it.
struct Screen {
  std::vector<uint8_t> pixels;
  cairo_surface_t* surface;
  cairo_t* cr;
  cairo_pattern_t* pattern;
  Screen() : pixels(ScreenBytes) {
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, ScreenWidth);
    // Cairo dictates the row stride, so the buffer takes its final size from it before its address
    // is handed over.
    pixels.resize(static_cast<size_t>(stride) * ScreenHeight);
    surface = cairo_image_surface_create_for_data(pixels.data(), CAIRO_FORMAT_A8, ScreenWidth, ScreenHeight, stride);
    cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    // With SOURCE, the clear bits of a patterned fill write 0 over what was there; the default
    // operator would let the old pixels show through.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_line_width(cr, 1);
    // The fill pattern: 8x8 alpha pixels, repeated, anchored at the screen's origin.
    cairo_surface_t* cell = cairo_image_surface_create(CAIRO_FORMAT_A8, 8, 8);
    // Cairo requires a flush before its pixels are touched directly and a mark_dirty after, so
    // that it notices the new contents.
    cairo_surface_flush(cell);
    uint8_t* data = cairo_image_surface_get_data(cell);
    const int cellStride = cairo_image_surface_get_stride(cell);
    for (int y = 0; y < 8; ++y) {
      // The highest bit is the leftmost pixel: a row of 0x80 would set only x = 0.
      for (int x = 0; x < 8; ++x) data[y * cellStride + x] = (Pattern()[y] >> (7 - x)) & 1 ? FillColor : 0;
    }
    cairo_surface_mark_dirty(cell);
    pattern = cairo_pattern_create_for_surface(cell);
    // Without repetition the pattern would be transparent outside its one 8x8 cell. The nearest
    // filter keeps the two values unblended.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    // The pattern holds its own reference to the cell, so this only gives up ours.
    cairo_surface_destroy(cell);
  }
  // The body runs before the members are destroyed, so the surface is released while its pixels
  // still exist.
  ~Screen() {
    cairo_pattern_destroy(pattern);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  // A copy would release the same cairo handles a second time.
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;
};

void ClearScreen(benchmark::State& state) {
  Screen screen;
  for (auto _ : state) {
    // Cairo skips clearing a surface it knows to be clear; the screen has been drawn on.
    cairo_surface_mark_dirty(screen.surface);
    // Alpha 0 clears only because the operator is SOURCE; under the default one this paint would
    // change nothing.
    SetColor(screen.cr, 0);
    cairo_paint(screen.cr);
    // The flush finishes pending drawing, so its cost falls inside the timed iteration.
    cairo_surface_flush(screen.surface);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ScreenBytes));
}
BENCHMARK(ClearScreen)->Name("Cairo/BM_ClearDevice");

void Bar(benchmark::State& state, BarSize size, bool patterned) {
  Screen screen;
  for (auto _ : state) {
    // The pattern is anchored at the screen's origin, not at the bar: the corner at 101, 57 starts
    // in column 5 of row 1 of the cell.
    if (patterned) cairo_set_source(screen.cr, screen.pattern);
    else SetColor(screen.cr, FillColor);
    // A rectangle is given by its edges, not by pixel centres, so it takes no Half: 101 to 201
    // covers pixels 101 to 200.
    cairo_rectangle(screen.cr, BarLeft, BarTop, size.width, size.height);
    cairo_fill(screen.cr);
    cairo_surface_flush(screen.surface);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * size.width * size.height);
}
BENCHMARK_CAPTURE(Bar, 100x10, SmallBar, false)->Name("Cairo/BM_BarSolid/100x10");
BENCHMARK_CAPTURE(Bar, 400x300, LargeBar, false)->Name("Cairo/BM_BarSolid/400x300");
BENCHMARK_CAPTURE(Bar, 400x300, LargeBar, true)->Name("Cairo/BM_BarPattern/400x300");

void Lines(benchmark::State& state) {
  Screen screen;
  cairo_set_line_width(screen.cr, static_cast<double>(state.range(0)));
  // The source colour and line width stay in the context, so they are set once; the stroke clears
  // the path for the next line.
  SetColor(screen.cr, LineColor);
  const std::vector<LineEnds>& lines = RandomLines();
  size_t at = 0;
  for (auto _ : state) {
    const LineEnds& l = lines[at];
    cairo_move_to(screen.cr, l.x1 + Half, l.y1 + Half);
    cairo_line_to(screen.cr, l.x2 + Half, l.y2 + Half);
    cairo_stroke(screen.cr);
    cairo_surface_flush(screen.surface);
    at = (at + 1) % lines.size();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Lines)->Name("Cairo/BM_Line")->Arg(1)->Arg(3);

void Circles(benchmark::State& state) {
  Screen screen;
  cairo_set_line_width(screen.cr, static_cast<double>(state.range(0)));
  SetColor(screen.cr, LineColor);
  for (auto _ : state) {
    // An arc is joined by a line to the current point if there is one; a new sub-path rules that
    // out.
    cairo_new_sub_path(screen.cr);
    cairo_arc(screen.cr, ShapeX + Half, ShapeY + Half, CircleRadius, 0, 2 * M_PI);
    cairo_stroke(screen.cr);
    cairo_surface_flush(screen.surface);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Circles)->Name("Cairo/BM_Circle")->Arg(1)->Arg(3);

// The shape's path is filled in the fill colour, then stroked in the line colour.
void FillAndOutline(Screen& screen) {
  SetColor(screen.cr, FillColor);
  // The path is kept for the stroke, which then consumes it. Stroking second leaves the outline on
  // top of the fill.
  cairo_fill_preserve(screen.cr);
  SetColor(screen.cr, LineColor);
  cairo_stroke(screen.cr);
  cairo_surface_flush(screen.surface);
}

void Ellipse(benchmark::State& state) {
  Screen screen;
  for (auto _ : state) {
    // A unit circle is scaled to radii of 25 and 40. The scale is undone before the stroke, while
    // the path keeps its shape; otherwise the pen of width 1 would be stretched by the same
    // factors.
    cairo_save(screen.cr);
    cairo_translate(screen.cr, ShapeX + Half, ShapeY + Half);
    cairo_scale(screen.cr, EllipseXRadius, EllipseYRadius);
    cairo_new_sub_path(screen.cr);
    cairo_arc(screen.cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(screen.cr);
    FillAndOutline(screen);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Ellipse)->Name("Cairo/BM_FillEllipse");

void Slice(benchmark::State& state) {
  Screen screen;
  const double toRadians = M_PI / 180;
  for (auto _ : state) {
    // Counter-clockwise on the screen is cairo's negative direction.
    cairo_move_to(screen.cr, ShapeX + Half, ShapeY + Half);
    // Starting at the centre makes the arc add the first radius, and closing the path adds the
    // second. Angles are negated because y grows downwards: 270 becomes -270 degrees, which points
    // straight down.
    cairo_arc_negative(screen.cr, ShapeX + Half, ShapeY + Half, PieRadius, -PieStartAngle * toRadians,
                       -PieEndAngle * toRadians);
    cairo_close_path(screen.cr);
    FillAndOutline(screen);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Slice)->Name("Cairo/BM_PieSlice");

void Polygons(benchmark::State& state, bool patterned) {
  Screen screen;
  // Random polygons cross themselves. Even-odd leaves areas enclosed twice unfilled, where cairo's
  // default winding rule could fill them.
  cairo_set_fill_rule(screen.cr, CAIRO_FILL_RULE_EVEN_ODD);
  const std::vector<Polygon>& polygons = RandomPolygons(static_cast<int>(state.range(0)));
  size_t at = 0;
  for (auto _ : state) {
    const Polygon& polygon = polygons[at];
    // The first point is read unconditionally, so the point count must be at least 1.
    cairo_move_to(screen.cr, polygon[0].x + Half, polygon[0].y + Half);
    for (size_t i = 1; i < polygon.size(); ++i) cairo_line_to(screen.cr, polygon[i].x + Half, polygon[i].y + Half);
    cairo_close_path(screen.cr);
    // The fill source has to be set again for each polygon, since the outline's colour replaced
    // it.
    if (patterned) cairo_set_source(screen.cr, screen.pattern);
    else SetColor(screen.cr, FillColor);
    cairo_fill_preserve(screen.cr);
    SetColor(screen.cr, LineColor);
    cairo_stroke(screen.cr);
    cairo_surface_flush(screen.surface);
    at = (at + 1) % polygons.size();
    benchmark::ClobberMemory();
  }
}
BENCHMARK_CAPTURE(Polygons, Solid, false)->Name("Cairo/BM_FillPoly")->Arg(34);
BENCHMARK_CAPTURE(Polygons, Pattern, true)->Name("Cairo/BM_FillPolyPattern")->Arg(34);

void Text(benchmark::State& state) {
  Screen screen;
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
  cairo_set_font_options(screen.cr, options);
  // The context keeps its own copy of the options, so they can be freed at once.
  cairo_font_options_destroy(options);
  cairo_select_font_face(screen.cr, "monospace", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(screen.cr, 8);
  const std::string caption(Caption);
  cairo_text_extents_t extents;
  // The width is measured once, outside the timing, and must come after the face, size and options
  // that determine it.
  cairo_text_extents(screen.cr, caption.c_str(), &extents);
  SetColor(screen.cr, CaptionColor);
  for (auto _ : state) {
    // The position is set anew each time because showing text advances the current point. Cairo
    // places text by its baseline, here 8 below the caption's top: 757 + 8 = 765. Half the advance
    // is taken off to centre it on column 511.
    cairo_move_to(screen.cr, CaptionX - extents.x_advance / 2, CaptionY + 8);
    cairo_show_text(screen.cr, caption.c_str());
    cairo_surface_flush(screen.surface);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Text)->Name("Cairo/BM_OutTextXY");

}  // namespace
}  // namespace bench
