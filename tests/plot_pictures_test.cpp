// The pictures as a reader sees them: rendered to PNG, read back with Cairo and looked at
// pixel by pixel. The vector forms are checked for being what their names say.

#include "antenna/editions.h"
#include "plot/antenna_picture.h"
#include "plot/curve_picture.h"
#include "plot/curves.h"
#include "plot/picture.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace {

using namespace kalm::plot;

struct Image {
    // The pointer owns the Cairo surface and needs its destroy function from the start, as a
    // function pointer deleter has no usable default. It also makes Image movable but not
    // copyable.
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface{
        nullptr, cairo_surface_destroy};
    int width = 0;
    int height = 0;

    // 0xRRGGBB of an opaque pixel; outside the image: white.
    std::uint32_t rgbAt(int x, int y) const {
        // Answering white here lets callers probe past the edges: colourAround looks one pixel
        // around its point, and runThrough stops at the border because of it.
        if (x < 0 || y < 0 || x >= width || y >= height) {
            return 0xFFFFFF;
        }
        // Rows are found through the stride, which may be larger than four bytes times the width.
        const unsigned char* row =
            cairo_image_surface_get_data(surface.get()) +
            static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(surface.get());
        std::uint32_t pixel = 0;
        std::memcpy(&pixel, row + static_cast<std::ptrdiff_t>(x) * 4, 4);
        // Drops the top byte, which holds alpha or nothing of use, so that colours compare as
        // plain 0xRRGGBB.
        return pixel & 0xFFFFFFU;
    }
};

// Borrows the bytes and remembers how far they are read; the string must outlive the reading.
struct Reader {
    const std::string* bytes;
    std::size_t at = 0;
};

cairo_status_t readFrom(void* closure, unsigned char* data, unsigned int length) {
    auto* reader = static_cast<Reader*>(closure);
    // Cairo wants the full length or an error, never a part. The subtraction cannot wrap, as at
    // only advances by amounts that passed this check.
    if (reader->bytes->size() - reader->at < length) {
        return CAIRO_STATUS_READ_ERROR;
    }
    std::memcpy(data, reader->bytes->data() + reader->at, length);
    reader->at += length;
    return CAIRO_STATUS_SUCCESS;
}

Image pngOf(PictureSize size, const Drawing& draw) {
    const RenderedPicture picture = renderPicture(PictureFormat::Png, size, draw);
    EXPECT_EQ(picture.error, "");
    Reader reader{&picture.bytes};
    Image image;
    // Cairo decodes the whole stream before it returns, so the surface no longer needs the
    // picture's bytes, which end with this function.
    image.surface.reset(cairo_image_surface_create_from_png_stream(readFrom, &reader));
    EXPECT_EQ(cairo_surface_status(image.surface.get()), CAIRO_STATUS_SUCCESS);
    image.width = cairo_image_surface_get_width(image.surface.get());
    image.height = cairo_image_surface_get_height(image.surface.get());
    return image;
}

Image pngOf(const Curves& curves) {
    return pngOf(curvePictureSize, [&](cairo_t* cr) { drawCurves(cr, curves); });
}

std::uint32_t hexOf(Colour colour) {
    // Components run from 0 to 1 and are rounded: red 1, green 0.5, blue 0 gives 0xFF8000, since
    // 127.5 rounds to 128. A component above 1 would spill into its neighbour.
    const auto byte = [](double c) { return static_cast<std::uint32_t>(std::lround(c * 255)); };
    return byte(colour.red) << 16 | byte(colour.green) << 8 | byte(colour.blue);
}

bool near(std::uint32_t a, std::uint32_t b) {
    for (int shift : {0, 8, 16}) {
        // Each channel may differ by up to 2 of 255, which absorbs rounding in drawing: 0x102030
        // is near 0x122030 but not 0x132030.
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) -
                     static_cast<int>((b >> shift) & 0xFF)) > 2) {
            return false;
        }
    }
    return true;
}

bool colourAround(const Image& image, double x, double y, std::uint32_t colour) {
    const int cx = static_cast<int>(std::lround(x));
    const int cy = static_cast<int>(std::lround(y));
    // Searches the 3 by 3 pixels around the rounded point, so a thin line is found even when
    // smoothing or rounding shifts it by a pixel.
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (near(image.rgbAt(cx + dx, cy + dy), colour)) {
                return true;
            }
        }
    }
    return false;
}

// Of the points one pixel apart along a way's millimetre curve between x = from and x = to,
// the share on which the way's colour shows: 1 for a solid line, well below for a dashed one.
double inkedShare(const Image& image, const Curves& curves, std::size_t way, float from, float to) {
    const Frame frame = curveLayout(curves).millimetres;
    const std::uint32_t colour =
        hexOf(wayColours[static_cast<std::size_t>(wayIndex(curves.ways[way]))]);
    int points = 0;
    int inked = 0;
    for (std::size_t i = 1; i < curves.samples.size(); ++i) {
        const Sample& a = curves.samples[i - 1];
        const Sample& b = curves.samples[i];
        // A segment counts only if it lies wholly in the range and neither end faulted; a segment
        // across a fault has no line to look for.
        if (a.x < from || b.x > to || !a.ways[way].correction || !b.ways[way].correction) {
            continue;
        }
        const double x0 = frame.pageX(a.x);
        const double y0 = frame.pageY(a.ways[way].correction->lengtheningMm);
        const double x1 = frame.pageX(b.x);
        const double y1 = frame.pageY(b.ways[way].correction->lengtheningMm);
        // At least one step, so two samples on the same pixel do not lead to a division by zero. A
        // segment 12.7 pixels long gets 12 points.
        const int steps = std::max(1, static_cast<int>(std::hypot(x1 - x0, y1 - y0)));
        // The end point is left out because it is the start of the next segment and would be
        // counted twice.
        for (int s = 0; s < steps; ++s) {
            const double t = double(s) / steps;
            ++points;
            inked += colourAround(image, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, colour) ? 1 : 0;
        }
    }
    // Guards against a share that rests on almost nothing, such as a range that holds hardly any
    // samples.
    EXPECT_GT(points, 40);
    return points > 0 ? double(inked) / points : 0;
}

CurveRequest againstBoom() {
    CurveRequest request;
    request.x = Quantity::Boom;
    request.fixed = {kalm::Way::Near, 144, 6, 20, 100, 5};
    request.gapKnown = true;
    request.designX = 20.0F;
    return request;
}

TEST(CurvePicture, ShowsEachWaySolidInsideAndDashedOutside) {
    const Curves curves = sampleCurves(againstBoom());
    const Image image = pngOf(curves);
    ASSERT_EQ(image.width, 960);
    ASSERT_EQ(image.height, 720);
    // A picture that is at least nine tenths white would mean that the drawing largely failed,
    // before any curve is examined.
    int white = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            white += image.rgbAt(x, y) == 0xFFFFFF ? 1 : 0;
        }
    }
    EXPECT_LT(white, image.width * image.height * 9 / 10) << "nearly blank";
    // The ranges below stay 0.5 or 1 mm away from the bounds, so that the change from solid to
    // dashed does not blur either share.
    const float lower = *curves.band.lower; // 7.71 mm
    const float upper = *curves.band.upper; // 88.89 mm
    // Bonded is drawn last, so nothing covers it; near and insulated cross it once or twice.
    EXPECT_GT(inkedShare(image, curves, 2, lower + 1, upper - 1), 0.97);
    // Looking at neighbouring pixels also finds ink next to the ends of a dash, so the share comes
    // out higher than the dashes alone would give; hence a wide range rather than an exact value.
    const double outside = inkedShare(image, curves, 2, upper + 0.5F, curves.to);
    EXPECT_GT(outside, 0.35);
    EXPECT_LT(outside, 0.8);
    for (std::size_t way = 0; way < 2; ++way) {
        // These two may be covered by a curve drawn later, so they are examined from 45 mm on and
        // with a lower demand than the bonded one.
        EXPECT_GT(inkedShare(image, curves, way, 45, upper - 1), 0.9) << way;
        EXPECT_LT(inkedShare(image, curves, way, upper + 0.5F, curves.to), 0.8) << way;
    }
    // The band behind the curves, inside the interval only.
    const Frame frame = curveLayout(curves).millimetres;
    // A row 20 pixels below the frame's top, where the test relies on seeing bare background: x =
    // 50 mm lies in the band, 5 mm past the upper bound does not.
    const int y = static_cast<int>(frame.top + 20);
    EXPECT_TRUE(near(image.rgbAt(static_cast<int>(frame.pageX(50)), y), hexOf(bandColour)));
    EXPECT_EQ(image.rgbAt(static_cast<int>(frame.pageX(upper + 5)), y), 0xFFFFFFU);
}

// Where the model faults (the wavelength overflows below about 8.8E-34 MHz) no curve is
// drawn at all, not even along 0; beyond, the lengthening of 0 is drawn along the axis.
TEST(CurvePicture, LeavesOutWhereTheModelFaults) {
    CurveRequest request = againstBoom();
    request.x = Quantity::Frequency;
    // The design's x was a boom diameter of 20 mm, which means nothing on a frequency axis.
    request.designX.reset();
    request.from = 0;
    request.to = 2e-33F;
    const Curves curves = sampleCurves(request);
    const Image image = pngOf(curves);
    const Frame frame = curveLayout(curves).millimetres;
    const std::uint32_t bonded = hexOf(wayColours[2]);
    const auto inkedColumns = [&](float from, float to) {
        int columns = 0;
        for (int x = static_cast<int>(frame.pageX(from)); x < static_cast<int>(frame.pageX(to));
             ++x) {
            // Goes two pixels below the frame because a lengthening of 0 is drawn on the axis
            // itself, and part of the line's width lies beneath it.
            for (int y = static_cast<int>(frame.top); y <= static_cast<int>(frame.bottom()) + 2;
                 ++y) {
                if (near(image.rgbAt(x, y), bonded)) {
                    ++columns;
                    // One hit is enough, so each pixel column counts once however thick the line
                    // is.
                    break;
                }
            }
        }
        return columns;
    };
    // Stops at 8.5E-34, a little short of the overflow limit, so the first drawn piece of the
    // curve cannot reach into the range.
    EXPECT_EQ(inkedColumns(0, 8.5e-34F), 0);
    EXPECT_GT(inkedColumns(1e-33F, 2e-33F), 100);
}

TEST(CurvePicture, VectorFormsAreWhatTheirNamesSay) {
    const Curves curves = sampleCurves(againstBoom());
    const auto draw = [&](cairo_t* cr) { drawCurves(cr, curves); };
    const RenderedPicture svg = renderPicture(PictureFormat::Svg, curvePictureSize, draw);
    const RenderedPicture pdf = renderPicture(PictureFormat::Pdf, curvePictureSize, draw);
    ASSERT_EQ(svg.error, "");
    ASSERT_EQ(pdf.error, "");
    // rfind with position 0 can match only at the very start, so this asks whether the text begins
    // with the mark.
    EXPECT_EQ(svg.bytes.rfind("<?xml", 0), 0U);
    EXPECT_NE(svg.bytes.find("<svg"), std::string::npos);
    // A dash array in the SVG shows that the dashed parts are real strokes and not an embedded
    // bitmap.
    EXPECT_NE(svg.bytes.find("stroke-dasharray"), std::string::npos);
    EXPECT_NE(svg.bytes.rfind("</svg>"), std::string::npos);
    EXPECT_EQ(pdf.bytes.rfind("%PDF-", 0), 0U);
    EXPECT_NE(pdf.bytes.find("%%EOF"), std::string::npos);
}

// Four elements on a 1.2 m boom at 144 MHz, the last one too thin for its interval.
std::vector<kalm::antenna::CutListRow> fourElements() {
    struct Element {
        const char* name;
        float length;
        float diameter;
        float position;
    };
    std::vector<kalm::antenna::CutListRow> rows;
    for (const Element e : {Element{"R", 1040, 6, 30}, Element{"DE", 985, 6, 330},
                            Element{"D1", 940, 6, 700}, Element{"D2", 930, 1.5F, 1170}}) {
        kalm::antenna::ElementDesign element;
        element.name = e.name;
        element.freeSpaceLengthMm = e.length;
        element.positionMm = e.position;
        // The end distance is derived from the position on the 1200 mm boom, so position and
        // correction cannot contradict each other. The last value is the gap.
        element.design = {
            kalm::Way::Insulated,
            144,
            e.diameter,
            20,
            kalm::antenna::placeByPosition(e.position, e.diameter, 1200).endDistanceMm,
            0};
        const auto row = kalm::antenna::computeRow(element, kalm::kalmen);
        EXPECT_TRUE(row) << e.name;
        rows.push_back(*row);
    }
    return rows;
}

// The run of the colour along column x through row y.
int runThrough(const Image& image, int x, int y, std::uint32_t colour) {
    if (!near(image.rgbAt(x, y), colour)) {
        return 0;
    }
    int top = y;
    int bottom = y;
    // Both loops end at the image's edge only because pixels outside read as white, so the colour
    // sought must not be close to white.
    while (near(image.rgbAt(x, top - 1), colour)) {
        --top;
    }
    while (near(image.rgbAt(x, bottom + 1), colour)) {
        ++bottom;
    }
    // Both ends belong to the run: rows 10 to 14 make 5.
    return bottom - top + 1;
}

// Counts only pixels close to the full colour; the paler shades along smoothed edges stay out.
int count(const Image& image, std::uint32_t colour) {
    int pixels = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            pixels += near(image.rgbAt(x, y), colour) ? 1 : 0;
        }
    }
    return pixels;
}

TEST(AntennaPicture, ElementsToScaleAtTheirPlacesAndTheOutsideOneMarked) {
    const auto edition = kalm::antenna::editionNamed("kalmen");
    const kalm::antenna::Presentation shown{*edition->edition, edition->name,
                                            kalm::antenna::LengthUnit::Millimetre};
    // The picture keeps the address of shown, which therefore has to live as long as the picture
    // is drawn.
    AntennaPicture picture{fourElements(), 1200.0F, &shown, "four.csv"};
    // The thin D2 must really be outside its interval, or the marking checked below would never
    // appear.
    ASSERT_FALSE(picture.rows[3].outside.empty());
    const Image image =
        pngOf(antennaLayout(picture).size, [&](cairo_t* cr) { drawAntenna(cr, picture); });
    // The same layout function gives the expected places and scale, so the pixels are measured
    // against the numbers meant for this very picture.
    const AntennaLayout layout = antennaLayout(picture);
    for (const auto& row : picture.rows) {
        const int x = static_cast<int>(layout.pageX(placeOf(row)));
        const std::uint32_t colour = hexOf(row.outside.empty() ? elementColour : outsideColour);
        // The element drawn across the boom, its whole cut length at the picture's scale.
        EXPECT_NEAR(runThrough(image, x, static_cast<int>(layout.boomY), colour),
                    row.cutLengthMm * layout.scale, 2.0)
            << row.element.name;
    }
    // Each element at its place: no element colour between R and DE.
    const int between = static_cast<int>(layout.pageX(180));
    // Looks down the column at 180 mm, midway between R at 30 mm and DE at 330 mm. An element
    // drawn at a wrong place, or one smeared along the boom, would show here.
    for (int y = 0; y < image.height; ++y) {
        EXPECT_FALSE(near(image.rgbAt(between, y), hexOf(elementColour))) << y;
    }
    EXPECT_GT(count(image, hexOf(outsideColour)), 500);

    picture.rows.pop_back(); // every input inside: nothing marked
    // The layout is asked for again because the rows have changed, and with them perhaps the size.
    const Image inside =
        pngOf(antennaLayout(picture).size, [&](cairo_t* cr) { drawAntenna(cr, picture); });
    EXPECT_EQ(count(inside, hexOf(outsideColour)), 0);
}

// The scale bar is a round length at the picture's own scale.
TEST(AntennaPicture, ScaleBarMatchesTheScale) {
    const auto edition = kalm::antenna::editionNamed("kalmen");
    const kalm::antenna::Presentation shown{*edition->edition, edition->name,
                                            kalm::antenna::LengthUnit::Millimetre};
    const AntennaPicture picture{fourElements(), 1200.0F, &shown, "four.csv"};
    const Image image =
        pngOf(antennaLayout(picture).size, [&](cairo_t* cr) { drawAntenna(cr, picture); });
    const AntennaLayout layout = antennaLayout(picture);
    // The row of pixels that crosses the bar, 58 above the lower edge. It has to follow if the bar
    // is moved in the drawing.
    const int y = static_cast<int>(layout.size.height - 58);
    int left = -1;
    int right = -1;
    for (int x = 0; x < image.width / 2; ++x) { // the bar, not its label after a gap
        // The first coloured pixel fixes left, and each further one moves right along. The first
        // white pixel after that ends the search, before the label can be taken for part of the
        // bar.
        if (image.rgbAt(x, y) != 0xFFFFFFU) {
            left = left < 0 ? x : left;
            right = x;
        } else if (left >= 0) {
            break;
        }
    }
    ASSERT_GE(left, 0);
    EXPECT_NEAR(right - left + 1, 200 * layout.scale, 3.0); // 200 mm of 1200
}

} // namespace
