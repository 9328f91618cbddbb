// The sheet's first page: the title block and the cut list, continued on further pages when
// the design is long, and the notes on how to apply the lengthening.

#include "plot/sheet_parts.h"

#include <algorithm>
#include <cctype>
#include <numeric>

namespace kalm::plot::sheet {
namespace {

constexpr TextStyle cellStyle{8.5, false, Align::Right};
constexpr TextStyle headerStyle{7.5, true, Align::Right};
constexpr TextStyle infoStyle{9, false, Align::Left};
constexpr TextStyle noteStyle{8, false, Align::Left};
constexpr double lineHeight = 11;
constexpr double cellPadding = 9;

// One table column: its header, its alignment and the function that makes a cell's text. The
// function gets the whole sheet and an index, not one element, so that a cell can look at its
// neighbour. The lambdas below capture nothing, which lets them convert to plain function
// pointers.
struct Column {
    SheetText header;
    Align align;
    std::string (*cell)(const Context& context, const Sheet& sheet, std::size_t index);
};

// The star marks an end distance that was capped; notes adds CappedNote under the same flag.
std::string endUsedCell(const Context& context, const SheetElement& element) {
    return context.length(element.endDistanceUsedMm, 2) + (element.endDistanceCapped ? "*" : "");
}

std::string outsideCell(const SheetElement& element) {
    std::string text;
    for (const std::string& name : element.outside) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text.empty() ? "-" : text;
}

// In the table's order; the half-length column only when an element is split.
constexpr std::array columns{
    Column{SheetText::ColumnName, Align::Left,
           [](const Context&, const Sheet& s, std::size_t i) { return s.elements[i].name; }},
    Column{SheetText::ColumnDiameter, Align::Right,
           [](const Context& c, const Sheet& s, std::size_t i) {
               return c.length(s.elements[i].diameterMm, 1);
           }},
    Column{SheetText::ColumnFreeSpace, Align::Right,
           [](const Context& c, const Sheet& s, std::size_t i) {
               return c.length(s.elements[i].freeSpaceLengthMm, 2);
           }},
    Column{SheetText::ColumnLengtheningMm, Align::Right,
           [](const Context& c, const Sheet& s, std::size_t i) {
               return c.length(s.elements[i].lengtheningMm, 2);
           }},
    Column{SheetText::ColumnLengtheningPercent, Align::Right,
           [](const Context&, const Sheet& s, std::size_t i) {
               return fixedText(s.elements[i].lengtheningPercent, 2);
           }},
    Column{SheetText::ColumnCut, Align::Right,
           [](const Context&, const Sheet& s, std::size_t i) { return s.elements[i].cutLength; }},
    Column{SheetText::ColumnHalf, Align::Right,
           [](const Context&, const Sheet& s, std::size_t i) {
               return s.elements[i].halfLength.value_or("");
           }},
    Column{SheetText::ColumnAxis, Align::Right,
           [](const Context& c, const Sheet& s, std::size_t i) {
               return c.length(s.elements[i].axisMm, 1);
           }},
    Column{SheetText::ColumnSpacing, Align::Right,
           [](const Context& c, const Sheet& s, std::size_t i) {
               // The first element has no predecessor. The others show the distance from the axis
               // before: 300 and 512.5 mm give 212.5.
               return i == 0 ? std::string("-")
                             : c.length(static_cast<double>(s.elements[i].axisMm) -
                                            s.elements[i - 1].axisMm,
                                        1);
           }},
    Column{SheetText::ColumnEndUsed, Align::Right,
           [](const Context& c, const Sheet& s, std::size_t i) {
               return endUsedCell(c, s.elements[i]);
           }},
    Column{
        SheetText::ColumnOutside, Align::Left,
        [](const Context&, const Sheet& s, std::size_t i) { return outsideCell(s.elements[i]); }},
};

// column points into the columns array, which lives as long as the program, so a table kept by the
// page drawings stays valid.
struct LaidColumn {
    const Column* column;
    double width = 0;
    std::vector<std::string> header; // its lines
};

struct Table {
    std::vector<LaidColumn> columns;
    std::vector<std::vector<std::vector<std::string>>> cells; // row, column, lines
    std::size_t headerLines = 1;
};

bool anySplit(const Sheet& sheet) {
    return std::any_of(sheet.elements.begin(), sheet.elements.end(),
                       [](const SheetElement& element) { return element.halfLength.has_value(); });
}

// Every column as wide as its widest cell or header word; the last (the inputs outside their
// intervals) takes what is left and wraps its names.
Table laidOut(const Context& context, cairo_t* cr) {
    const Sheet& sheet = *context.sheet;
    const double available = context.portrait.width - 2 * margin;
    Table table;
    for (const Column& column : columns) {
        if (column.header == SheetText::ColumnHalf && !anySplit(sheet)) {
            continue;
        }
        LaidColumn laid{&column, 0, {}};
        const std::string header(sheetText(column.header, context.language));
        for (std::size_t i = 0; i < sheet.elements.size(); ++i) {
            laid.width =
                std::max(laid.width, textWidth(cr, column.cell(context, sheet, i), cellStyle));
        }
        // At width 0 wrapped puts each word on a line of its own, so this finds the widest header
        // word, and the column is never narrower than that.
        for (const std::string& word : wrapped(cr, header, 0, headerStyle)) {
            laid.width = std::max(laid.width, textWidth(cr, word, headerStyle));
        }
        table.columns.push_back(std::move(laid));
    }
    // Sums all columns but the last. There is always a last one, because at most the half-length
    // column was skipped above.
    const double used = std::accumulate(
        table.columns.begin(), table.columns.end() - 1, 0.0,
        [](double sum, const LaidColumn& laid) { return sum + laid.width + cellPadding; });
    LaidColumn& last = table.columns.back();
    // At least the space left, but not less than the smaller of its widest content and 90 points.
    // With a widest text of 120 points, 130 left gives 130, and 40 left gives 90.
    last.width = std::max(std::min(last.width, 90.0), available - used);
    for (LaidColumn& laid : table.columns) {
        laid.header =
            wrapped(cr, sheetText(laid.column->header, context.language), laid.width, headerStyle);
        table.headerLines = std::max(table.headerLines, laid.header.size());
    }
    for (std::size_t i = 0; i < sheet.elements.size(); ++i) {
        auto& row = table.cells.emplace_back();
        for (const LaidColumn& laid : table.columns) {
            const std::string text = laid.column->cell(context, sheet, i);
            // The last column alone can be narrower than its text. The others were sized to their
            // widest cell, so their text stays on one line.
            row.push_back(&laid == &last ? wrapped(cr, text, laid.width, cellStyle)
                                         : std::vector<std::string>{text});
        }
    }
    return table;
}

std::size_t rowLines(const std::vector<std::vector<std::string>>& row) {
    std::size_t lines = 1;
    for (const auto& cell : row) {
        lines = std::max(lines, cell.size());
    }
    return lines;
}

double cellX(const LaidColumn& laid, double left) {
    return laid.column->align == Align::Left ? left : left + laid.width;
}

// Returns the y of the rule under the header, headerLines * lineHeight + 4 further down.
// addCutListPages reserves the same amount as headerHeight.
double drawHeader(cairo_t* cr, const Table& table, double y) {
    double left = margin;
    for (const LaidColumn& laid : table.columns) {
        TextStyle style = headerStyle;
        style.align = laid.column->align;
        // Bottom-aligned, so that one-line headers sit on the last line.
        const double first =
            y + static_cast<double>(table.headerLines - laid.header.size()) * lineHeight;
        // With three header lines, a one-line header starts 2 * 11 = 22 points lower and has its
        // baseline at y + 33.
        for (std::size_t line = 0; line < laid.header.size(); ++line) {
            showText(cr, cellX(laid, left), first + static_cast<double>(line + 1) * lineHeight,
                     laid.header[line], style);
        }
        left += laid.width + cellPadding;
    }
    y += static_cast<double>(table.headerLines) * lineHeight + 4;
    cairo_set_line_width(cr, 0.8);
    cairo_move_to(cr, margin, y);
    cairo_line_to(cr, left - cellPadding, y);
    cairo_stroke(cr);
    return y;
}

// Draws one row with its top at y and returns the top of the next. The height, 11 points per line
// plus 3, must match the one addCutListPages plans with: a row of two lines takes 25.
double drawRow(cairo_t* cr, const Table& table, std::size_t index, double y) {
    const auto& row = table.cells[index];
    const double height = static_cast<double>(rowLines(row)) * lineHeight + 3;
    // The index counts through the whole design, so the shading keeps alternating across a page
    // break.
    if (index % 2 == 1) {
        setColour(cr, band);
        double right = margin;
        for (const LaidColumn& laid : table.columns) {
            right += laid.width + cellPadding;
        }
        // right ends one padding past the last column, which is taken off again; the band then
        // reaches 2 points beyond the columns on both sides.
        cairo_rectangle(cr, margin - 2, y, right - cellPadding - margin + 4, height);
        cairo_fill(cr);
        // The row's text would otherwise take the band's colour.
        setColour(cr, ink);
    }
    double left = margin;
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        TextStyle style = cellStyle;
        style.align = table.columns[c].column->align;
        style.bold = c == 0;
        for (std::size_t line = 0; line < row[c].size(); ++line) {
            showText(cr, cellX(table.columns[c], left),
                     y + static_cast<double>(line + 1) * lineHeight, row[c][line], style);
        }
        left += table.columns[c].width + cellPadding;
    }
    return y + height;
}

// "kalmir" -> "KALMIR", as the program calls itself.
std::string programName(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return name;
}

std::vector<std::string> titleBlock(const Context& context) {
    const Sheet& sheet = *context.sheet;
    std::string ways;
    for (const std::string& way : sheet.ways) {
        ways += (ways.empty() ? "" : ", ") + way;
    }
    return {
        context.say(SheetText::Frequency, antenna::shortestText(sheet.frequencyMHz)),
        context.say(SheetText::Boom, context.length(sheet.boomDiameterMm, 1),
                    context.length(sheet.boomLengthMm, 1), context.unitSymbol()),
        context.say(SheetText::Mounting, ways),
        context.say(SheetText::Model, programName(sheet.editionName), sheet.endDistanceCapRatio,
                    fixedText(sheet.intervalToleranceMm, 2)),
        context.say(SheetText::Made, sheet.kalmVersion, sheet.date),
    };
}

// Gives two to four notes, as the capped and split ones depend on the elements. addCutListPages
// calls this once to reserve height, and the last page calls it again to draw.
std::vector<std::string> notes(const Context& context) {
    const Sheet& sheet = *context.sheet;
    std::vector<std::string> lines{context.say(SheetText::LengthsIn, context.unitSymbol())};
    if (std::any_of(sheet.elements.begin(), sheet.elements.end(),
                    [](const SheetElement& element) { return element.endDistanceCapped; })) {
        lines.push_back(context.say(SheetText::CappedNote, sheet.endDistanceCapRatio));
    }
    lines.push_back(context.say(SheetText::ApplyWhole));
    if (anySplit(sheet)) {
        lines.push_back(context.say(SheetText::ApplySplit));
    }
    return lines;
}

// y is the baseline above the first line, since step is added before drawing. The result is the
// last baseline drawn, or y itself when there is nothing to draw.
double drawLines(cairo_t* cr, const std::vector<std::string>& lines, double y, double width,
                 TextStyle style, double step) {
    for (const std::string& text : lines) {
        for (const std::string& line : wrapped(cr, text, width, style)) {
            y += step;
            showText(cr, margin, y, line, style);
        }
    }
    return y;
}

} // namespace

// Works in two passes. The first adds up row heights to split the table into ranges of rows, one
// per page; the second turns each range into a page that is drawn later. The heights planned here
// must agree with those startPage, drawHeader and drawRow use, or rows would run past the bottom
// margin.
void addCutListPages(const Context& context, std::vector<SheetPage>& pages) {
    const Measuring measuring;
    auto table = std::make_shared<const Table>(laidOut(context, measuring.get()));
    const double width = context.portrait.width - 2 * margin;
    const double bottom = context.portrait.height - margin;
    // The first page holds the title block; every page the header; the last the notes.
    const double notesHeight = static_cast<double>(notes(context).size()) * 2 * 11 + 10;
    // The five title lines at 12 points each put the table's top 34 + 60 + 14 = 108 points below
    // the margin.
    const double firstTop = margin + 34 + static_cast<double>(titleBlock(context).size()) * 12 + 14;
    const double headerHeight = static_cast<double>(table->headerLines) * lineHeight + 4;
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    std::size_t begin = 0;
    double y = firstTop + headerHeight;
    for (std::size_t i = 0; i < table->cells.size(); ++i) {
        const double height = static_cast<double>(rowLines(table->cells[i])) * lineHeight + 3;
        // The test i > begin gives each range closed here at least one row, so a row taller than a
        // page is still placed and no empty page comes before it.
        if (y + height > bottom && i > begin) {
            ranges.emplace_back(begin, i);
            begin = i;
            y = margin + 34 + headerHeight;
        }
        y += height;
    }
    // Closes the last range. A sheet without elements gets the range 0 to 0 and so still has a
    // page with its title block.
    ranges.emplace_back(begin, table->cells.size());
    // The reserve allows two lines per note: four notes need 4 * 2 * 11 + 10 = 98 points. If that
    // does not fit below the last row, an empty range adds a page for the notes alone.
    if (y + notesHeight > bottom) {
        ranges.emplace_back(table->cells.size(), table->cells.size());
    }
    for (std::size_t page = 0; page < ranges.size(); ++page) {
        const std::size_t first = ranges[page].first;
        const std::size_t end = ranges[page].second;
        const bool last = page + 1 == ranges.size();
        // Captured by value because the drawing runs after this function has returned; shared
        // pointers keep the table and the sheet alive until then.
        pages.push_back(
            {context.portrait, [context, table, first, end, page, last, width](cairo_t* cr) {
                 double y = startPage(cr, context, SheetText::CutListHeading, page > 0);
                 if (page == 0) {
                     y = drawLines(cr, titleBlock(context), y - 6, width, infoStyle, 12) + 14;
                 }
                 // An empty range draws no table header, as on a page that holds the notes alone.
                 if (first < end) {
                     y = drawHeader(cr, *table, y);
                     for (std::size_t i = first; i < end; ++i) {
                         y = drawRow(cr, *table, i, y);
                     }
                 }
                 if (last) {
                     drawLines(cr, notes(context), y + 6, width, noteStyle, 11);
                 }
             }});
    }
}

} // namespace kalm::plot::sheet
