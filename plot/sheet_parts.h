#pragma once
// What the pages of the workshop sheet share: the page's geometry, the sheet's texts and
// lengths in its language and unit, and one function per kind of page.

#include "plot/chart.h"
#include "plot/sheet.h"
#include "plot/sheet_texts.h"

#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

namespace kalm::plot::sheet {

inline constexpr double margin = 36; // points, on every side
inline constexpr double pointsPerMm = 72 / 25.4;
inline constexpr Colour ink = rgb(0, 0, 0);
inline constexpr Colour faint = rgb(120, 120, 120);
inline constexpr Colour band = rgb(235, 235, 235);
// A colour used for nothing else, so that a test can find the bar in a rendered page.
inline constexpr Colour calibrationColour = rgb(204, 0, 0);

struct Context {
    std::shared_ptr<const Sheet> sheet; // the pages' drawings keep it
    SheetOptions options;
    SheetLanguage language = SheetLanguage::English;
    PictureSize portrait;

    template <class... Args>
    std::string say(SheetText text, const Args&... args) const {
        return fmt::format(fmt::runtime(sheetText(text, language)), args...);
    }
    std::string_view unitSymbol() const;
    // A length in the sheet's unit: mm with `mmDecimals`, inches with three decimals or as
    // whole fractions.
    std::string length(double mm, int mmDecimals = 1) const;
};

// A cairo context for measuring text before the pages are drawn.
class Measuring {
public:
    Measuring();
    Measuring(const Measuring&) = delete;
    Measuring& operator=(const Measuring&) = delete;
    ~Measuring();
    cairo_t* get() const { return cr_; }

private:
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

// The text broken at spaces into lines no wider than `width` (a word wider stays whole).
std::vector<std::string> wrapped(cairo_t* cr, std::string_view text, double width, TextStyle style);

void strokeLine(cairo_t* cr, double x0, double y0, double x1, double y1);

// A white portrait page with its heading (marked when it continues the page before) and the
// sheet's title at the top; returns the baseline below which the page goes on.
double startPage(cairo_t* cr, const Context& context, SheetText text, bool continued);

void addCutListPages(const Context& context, std::vector<SheetPage>& pages);
void addDrillingPages(const Context& context, std::vector<SheetPage>& pages);
void addTemplatePages(const Context& context, std::vector<SheetPage>& pages);
void addCuttingPages(const Context& context, std::vector<SheetPage>& pages);

} // namespace kalm::plot::sheet
