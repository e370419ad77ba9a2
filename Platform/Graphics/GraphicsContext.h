#pragma once

#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/AffineTransform.h"
#include "Platform/Graphics/Forward.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/Graphics/GraphicsPath.h"

#include <vector>

typedef struct _cairo cairo_t;

namespace plat {

/// How drawn pixels combine with those already there, numbered as archives and hosts expect.
/// Each maps to the cairo operator of the same meaning; source-over and highlight draw normally,
/// and plus-darker, which cairo lacks, draws as darken.
enum class CompositingOperation : int {
    Clear = 0,
    Copy = 1,
    SourceOver = 2,
    SourceIn = 3,
    SourceOut = 4,
    SourceAtop = 5,
    DestinationOver = 6,
    DestinationIn = 7,
    DestinationOut = 8,
    DestinationAtop = 9,
    XOR = 10,
    PlusDarker = 11,
    Highlight = 12,
    PlusLighter = 13,
    Multiply = 14,
    Screen = 15,
    Overlay = 16,
    Darken = 17,
    Lighten = 18,
    ColorDodge = 19,
    ColorBurn = 20,
    SoftLight = 21,
    HardLight = 22,
    Difference = 23,
    Exclusion = 24,
    Hue = 25,
    Saturation = 26,
    Color = 27,
    Luminosity = 28,
};

// Line and interpolation settings, numbered as archives expect.
enum class LineCap : int { Butt = 0, Round = 1, Square = 2 };
enum class LineJoin : int { Miter = 0, Round = 1, Bevel = 2 };
enum class ImageInterpolation : int { Default = 0, None = 1, Low = 2, Medium = 4, High = 3 };

/// Whether y grows upwards from the bottom-left corner (the default) or downwards from the top-left.
enum class CoordinateOrigin { BottomLeft, TopLeft };
/// Whether a context draws for the screen or off it (printing, export); drawing code that prepares
/// things for reuse (a pattern colour's pattern) may do so only for the screen.
enum class DrawingDestination { Screen, Offscreen };

/// A repeating image: the image fills the unit square of pattern space (its first row at the top,
/// y = 1) and `matrix` maps pattern space to the user space of the fill. A scale by the image's pixel
/// size tiles it at one pixel per point; `alpha` fades the whole pattern.
struct Pattern {
    Ref<BitmapImage> image;
    AffineTransform matrix;
    double alpha { 1.0 };
};

/// Colour stops for gradient drawing; locations 0…1 in increasing order.
struct GradientStop {
    double location {};
    Ref<Color> color;
};

/// Whether gradient drawing also paints before the start and after the end, with the end colours.
enum class GradientExtent { None = 0, BeforeStart = 1, AfterEnd = 2, Both = 3 };

/// A drawing context over a bitmap, drawn with cairo. Keeps a stack of graphics states (fill and
/// stroke sources, compositing, alpha, line settings, transform and clip) and belongs to whoever
/// made it; `current()` names the context that drawing calls without one (colours, paths, images,
/// text) go to.
///
/// The current transform (`ctm`) maps user space to the bitmap's pixels measured y-up from the
/// bottom-left corner, so a top-left-origin context starts with a flip and a bottom-left one with
/// the identity. Images draw upright in a y-up user space (their first row at the rectangle's
/// maximum y); callers in flipped user spaces flip them themselves (`Image` does).
class GraphicsContext : public Object {
    PLAT_OBJECT(GraphicsContext, Object)
public:
    ~GraphicsContext() override;

    /// Null without a bitmap.
    static Ref<GraphicsContext> create(Ref<Bitmap> bitmap, CoordinateOrigin origin = CoordinateOrigin::BottomLeft,
        DrawingDestination destination = DrawingDestination::Screen);

    /// The context drawing goes to; null when none.
    static Ref<GraphicsContext> current();
    static void setCurrent(Ref<GraphicsContext> context);
    /// Makes `context` current, remembering the one before; `pop` brings that back.
    static void push(Ref<GraphicsContext> context);
    static void pop();

    const Ref<Bitmap>& bitmap() const { return m_bitmap; }
    bool isFlipped() const { return m_origin == CoordinateOrigin::TopLeft; }
    bool isDrawingToScreen() const { return m_destination == DrawingDestination::Screen; }

    /// Saves everything below; `restoreGraphicsState` without a matching save does nothing.
    void saveGraphicsState();
    void restoreGraphicsState();
    std::size_t graphicsStateDepth() const { return m_stack.size(); }

    /// A colour that converts to nothing (a pattern colour) leaves the source as it was.
    void setFillColor(const Color& color);
    void setStrokeColor(const Color& color);
    void setFillPattern(const Pattern& pattern);
    void setStrokePattern(const Pattern& pattern);

    CompositingOperation compositingOperation() const { return m_state.operation; }
    void setCompositingOperation(CompositingOperation operation) { m_state.operation = operation; }
    /// Multiplies everything drawn; clamped to 0…1.
    double alpha() const { return m_state.alpha; }
    void setAlpha(double alpha);
    bool shouldAntialias() const { return m_state.antialias; }
    void setShouldAntialias(bool antialias);
    ImageInterpolation imageInterpolation() const { return m_state.interpolation; }
    void setImageInterpolation(ImageInterpolation interpolation) { m_state.interpolation = interpolation; }

    double lineWidth() const;
    void setLineWidth(double width);
    void setLineCap(LineCap cap);
    void setLineJoin(LineJoin join);
    void setMiterLimit(double limit);
    /// Dash lengths alternate on and off; an empty list draws solid lines.
    void setLineDash(const std::vector<double>& lengths, double phase = 0);

    AffineTransform ctm() const;
    /// Applies `transform` to user space before the current transform; a singular one (which
    /// would collapse everything drawn) is ignored.
    void concatCTM(const AffineTransform& transform);
    void translate(double x, double y) { concatCTM(AffineTransform::translation(x, y)); }
    void scale(double sx, double sy) { concatCTM(AffineTransform::scaling(sx, sy)); }
    void rotate(double radians) { concatCTM(AffineTransform::rotation(radians)); }

    /// Narrows the clip; only `restoreGraphicsState` widens it again.
    void clipToRect(const Rect& rect);
    void clipToPath(const GraphicsPath& path, WindingRule rule = WindingRule::NonZero);
    /// The clip's bounding box in user space.
    Rect clipBoundingBox() const;

    /// Fills with the fill source, the compositing operation and alpha; the operation only touches
    /// pixels the shape covers.
    void fillRect(const Rect& rect);
    void fillRect(const Rect& rect, CompositingOperation operation);
    void fillPath(const GraphicsPath& path, WindingRule rule = WindingRule::NonZero);
    /// Strokes centred on the outline with the stroke source. Operations that replace what is below
    /// (copy, clear, source in/out, destination in/atop) reach the stroke's bounding box.
    void strokePath(const GraphicsPath& path);
    void strokeRect(const Rect& rect);
    /// A frame of `width` inside the rectangle's edges, filled with the fill source.
    void frameRect(const Rect& rect, double width = 1);
    /// Makes the rectangle transparent black, whatever the operation.
    void clearRect(const Rect& rect);

    /// Draws the image stretched into the rectangle with the operation, alpha and interpolation.
    void drawImage(const BitmapImage& image, const Rect& rect);
    void drawLinearGradient(
        const std::vector<GradientStop>& stops, Point start, Point end, GradientExtent extent = GradientExtent::None);
    void drawRadialGradient(const std::vector<GradientStop>& stops, Point startCenter, double startRadius,
        Point endCenter, double endRadius, GradientExtent extent = GradientExtent::None);

    /// The cairo context, for drawing code of this layer (text, paths) that goes beyond the calls above.
    cairo_t* cairoContext() const { return m_cairo; }
    /// Applies the fill source, operation and alpha to the cairo context for one paint; answers the
    /// alpha still to apply with `cairo_paint_with_alpha` (1 when folded into a solid colour).
    double applyFillSource();

protected:
    GraphicsContext(Ref<Bitmap> bitmap, CoordinateOrigin origin, DrawingDestination destination);

private:
    struct Source {
        enum class Kind { Color, Pattern } kind { Kind::Color };
        double rgba[4] { 0, 0, 0, 1 };
        Pattern pattern;
    };
    struct State {
        Source fill;
        Source stroke;
        CompositingOperation operation { CompositingOperation::SourceOver };
        double alpha { 1.0 };
        bool antialias { true };
        ImageInterpolation interpolation { ImageInterpolation::Default };
    };

    void setSource(const Source& source, double alpha);
    void appendPath(const GraphicsPath& path);
    void paintClippedTo(
        const GraphicsPath& path, WindingRule rule, const Source& source, CompositingOperation operation);

    Ref<Bitmap> m_bitmap;
    CoordinateOrigin m_origin {};
    DrawingDestination m_destination {};
    cairo_t* m_cairo {};
    State m_state;
    std::vector<State> m_stack;
};

} // namespace plat
