#pragma once

#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/AffineTransform.h"
#include "Platform/Graphics/Forward.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/UI/Forward.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class Layer;

/// What runs when a layer property changes: an implicit animation once the animation layer
/// exists; the default action changes the value at once.
class LayerAction : public Object {
    PLAT_OBJECT(LayerAction, Object)
public:
    static Ref<LayerAction> create() { return makeObject<LayerAction>(); }
    /// Called after `layer`'s property `key` changed; nothing by default.
    virtual void runActionForKey(std::string_view key, Layer& layer);

protected:
    LayerAction() = default;
};

/// What a layer asks its delegate; each call optional. The delegate is any object; the layer uses
/// this interface when the object has it.
class LayerDelegate {
public:
    virtual ~LayerDelegate() = default;
    /// Draws the layer's content in its bounds coordinates; nothing by default.
    virtual void drawLayer(Layer& layer, GraphicsContext& context);
    /// The action for a changed key: null for the layer's default (no delegate opinion).
    virtual Ref<LayerAction> actionForLayer(Layer& layer, std::string_view key);
    /// Whether the layer takes a window's new backing scale as its contents scale; NO by default.
    virtual bool layerShouldInheritContentsScale(Layer& layer, double newScale, Window& window);
};

/// A rectangle of drawing with sublayers (owned, back to front) and a weak superlayer and delegate.
/// Geometry: bounds in the layer's own coordinates (y up), position of the anchor point in the
/// superlayer's. A layer tree hosted by a view draws into the view's window with the view.
class Layer : public Object {
    PLAT_OBJECT(Layer, Object)
public:
    static Ref<Layer> create() { return makeObject<Layer>(); }

    // Geometry.
    const Rect& bounds() const { return m_bounds; }
    void setBounds(const Rect& bounds);
    Point position() const { return m_position; }
    void setPosition(Point position);
    /// In unit coordinates of the bounds; (0.5, 0.5) by default.
    Point anchorPoint() const { return m_anchorPoint; }
    void setAnchorPoint(Point anchor);
    /// The bounds placed in the superlayer (from position, anchor point and bounds size).
    Rect frame() const;
    void setFrame(const Rect& frame);
    double zPosition() const { return m_zPosition; }
    void setZPosition(double z);
    /// Applied to the sublayers about this layer's anchor point (the middle by default), so a scale
    /// keeps them centred.
    const AffineTransform& sublayerTransform() const { return m_sublayerTransform; }
    void setSublayerTransform(const AffineTransform& transform);

    // Conversions between the coordinates of two layers of one tree; a layer of another tree (or
    // none) leaves the value as it is.
    Point convertPointFromLayer(Point point, const Layer* layer) const;
    Point convertPointToLayer(Point point, const Layer* layer) const;
    Rect convertRectFromLayer(const Rect& rect, const Layer* layer) const;
    Rect convertRectToLayer(const Rect& rect, const Layer* layer) const;
    /// The layer's coordinates to its superlayer's (its sublayer transform included).
    AffineTransform transformToSuperlayer() const;

    // Layout.
    /// Places the sublayers; nothing by default. Runs in `layoutIfNeeded`, which drawing calls.
    virtual void layoutSublayers();
    bool needsLayout() const { return m_needsLayout; }
    /// Asks for `layoutSublayers` before the layer is next drawn; a new bounds size asks too.
    void setNeedsLayout();
    /// Lays out this layer and then its sublayers, those that asked.
    void layoutIfNeeded();

    // Look.
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    double opacity() const { return m_opacity; }
    void setOpacity(double opacity);
    const Ref<Color>& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(Ref<Color> color);
    const Ref<Color>& borderColor() const { return m_borderColor; }
    void setBorderColor(Ref<Color> color);
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    bool masksToBounds() const { return m_masksToBounds; }
    void setMasksToBounds(bool masks);
    const Ref<BitmapImage>& contents() const { return m_contents; }
    void setContents(Ref<BitmapImage> contents);
    /// Device pixels per point of the layer's content; 1 by default.
    double contentsScale() const { return m_contentsScale; }
    void setContentsScale(double scale);
    double rasterizationScale() const { return m_rasterizationScale; }
    void setRasterizationScale(double scale);
    bool shouldRasterize() const { return m_shouldRasterize; }
    void setShouldRasterize(bool rasterize);

    // Tree.
    Ref<Layer> superlayer() const { return m_superlayer.lock(); }
    const std::vector<Ref<Layer>>& sublayers() const { return m_sublayers; }
    void addSublayer(const Ref<Layer>& layer);
    /// Indexes past the end add at the end.
    void insertSublayer(const Ref<Layer>& layer, std::size_t index);
    void removeFromSuperlayer();
    Ref<Object> delegate() const { return m_delegate.lock(); }
    void setDelegate(const Ref<Object>& delegate) { m_delegate = delegate; }
    /// The view whose drawing hosts this tree (set on the root); null otherwise.
    Ref<View> hostView() const;

    // Actions and drawing.
    /// The delegate's action for the key, else the default one; none while the transaction
    /// disables actions.
    virtual Ref<LayerAction> actionForKey(std::string_view key);
    static Ref<LayerAction> defaultActionForKey(std::string_view key);
    bool needsDisplay() const { return m_needsDisplay; }
    void setNeedsDisplay();
    /// Draws the layer and its sublayers into the context, in the superlayer's coordinates.
    /// `drawHostContent` (a hosting view's own drawing) runs after the background and contents,
    /// before the sublayers.
    void renderInContext(GraphicsContext& context, const std::function<void()>& drawHostContent = {});
    /// Sets the contents scale (and the rasterisation scale) of the window's layers that inherit
    /// it, through the tree.
    void windowBackingScaleChanged(Window& window, double scale);

protected:
    Layer() = default;
    /// Draws the layer's own content in its bounds coordinates, after the background and contents
    /// and before the sublayers; the delegate's `drawLayer` by default.
    virtual void drawInContext(GraphicsContext& context);
    /// Marks the hosting view for display (the layer tree changed).
    void changed(std::string_view key);

private:
    friend class View;
    AffineTransform transformToRoot(const Layer** root) const;

    Rect m_bounds;
    Point m_position;
    Point m_anchorPoint { 0.5, 0.5 };
    double m_zPosition {};
    AffineTransform m_sublayerTransform;
    bool m_hidden {};
    double m_opacity { 1 };
    Ref<Color> m_backgroundColor;
    Ref<Color> m_borderColor;
    double m_borderWidth {};
    double m_cornerRadius {};
    bool m_masksToBounds {};
    Ref<BitmapImage> m_contents;
    double m_contentsScale { 1 };
    double m_rasterizationScale { 1 };
    bool m_shouldRasterize {};
    bool m_needsDisplay {};
    bool m_needsLayout {};
    Weak<Layer> m_superlayer;
    std::vector<Ref<Layer>> m_sublayers;
    Weak<Object> m_delegate;
    Weak<View> m_hostView;
};

} // namespace plat

namespace plat {

enum class LineCap : int;
enum class LineJoin : int;

/// How a text layer lines its text up in its bounds.
enum class TextLayerAlignment : int { Natural = 0, Left = 1, Right = 2, Center = 3, Justified = 4 };

/// A layer that fills and strokes a path in its own coordinates: opaque black fill, no stroke and
/// a line width of 1 by default.
class ShapeLayer : public Layer {
    PLAT_OBJECT(ShapeLayer, Layer)
public:
    static Ref<ShapeLayer> create() { return makeObject<ShapeLayer>(); }

    const Ref<BezierPath>& path() const { return m_path; }
    /// The path is copied, so later changes to the caller's path do not show.
    void setPath(const Ref<BezierPath>& path);
    const Ref<Color>& fillColor() const { return m_fillColor; }
    void setFillColor(Ref<Color> color);
    const Ref<Color>& strokeColor() const { return m_strokeColor; }
    void setStrokeColor(Ref<Color> color);
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width);
    void setLineCap(LineCap cap);
    LineCap lineCap() const;

protected:
    ShapeLayer();
    void drawInContext(GraphicsContext& context) override;

private:
    Ref<BezierPath> m_path;
    Ref<Color> m_fillColor;
    Ref<Color> m_strokeColor;
    double m_lineWidth { 1 };
    int m_lineCap {};
};

/// A layer that draws a string from the top of its bounds: white, 36 points of the system font
/// unless told otherwise.
class TextLayer : public Layer {
    PLAT_OBJECT(TextLayer, Layer)
public:
    static Ref<TextLayer> create() { return makeObject<TextLayer>(); }
    static constexpr double DefaultFontSize = 36;

    const std::string& string() const { return m_string; }
    void setString(std::string string);
    /// The font's face; its size is `fontSize`. Null: the system font.
    const Ref<Font>& font() const { return m_font; }
    void setFont(Ref<Font> font);
    double fontSize() const { return m_fontSize; }
    void setFontSize(double size);
    const Ref<Color>& foregroundColor() const { return m_foregroundColor; }
    void setForegroundColor(Ref<Color> color);
    TextLayerAlignment alignmentMode() const { return m_alignment; }
    void setAlignmentMode(TextLayerAlignment alignment);
    bool isWrapped() const { return m_wrapped; }
    void setWrapped(bool wrapped);

protected:
    TextLayer() = default;
    void drawInContext(GraphicsContext& context) override;

private:
    std::string m_string;
    Ref<Font> m_font;
    double m_fontSize { DefaultFontSize };
    Ref<Color> m_foregroundColor;
    TextLayerAlignment m_alignment { TextLayerAlignment::Natural };
    bool m_wrapped {};
};

} // namespace plat
