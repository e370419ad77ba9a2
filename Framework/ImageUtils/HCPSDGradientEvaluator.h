#pragma once

#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Object.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// A gradient colour: components 0…1 by convention (stops do not clamp them).
struct _qorPSDGradientColor {
    double red {};
    double green {};
    double blue {};
    double alpha {};
    friend bool operator==(const _qorPSDGradientColor&, const _qorPSDGradientColor&) = default;
};

/// A stop of a layer gradient at a location 0…1. Stops are small mutable objects shared by the
/// evaluators that list them; `copy` makes an independent one. Archived with class version 1.
class HCPSDGradientStop : public plat::Object {
    PLAT_OBJECT(HCPSDGradientStop, plat::Object)
public:
    /// Snaps values within 1e-5 of 0 or 1 to them; a location outside 0…1 (or not a number) is
    /// reported to the assertion handler.
    static plat::Ref<HCPSDGradientStop> createWithLocation(double location);
    static plat::Ref<HCPSDGradientStop> createWithCoder(plat::Coder& coder);

    double location() const { return m_location; }
    /// Stores the value as given.
    void setLocation(double location) { m_location = location; }
    virtual bool isDoubleStop() const { return false; }
    virtual bool isColorStop() const { return false; }
    virtual bool isOpacityStop() const { return false; }

    plat::Ref<plat::Object> clone() const override;
    void encodeWithCoder(plat::Coder& coder) const override;

protected:
    explicit HCPSDGradientStop(double location);
    /// Snaps and checks the location, as the public initialisers do.
    void checkLocation();
    virtual void decodeFields(plat::Coder& coder);
    virtual void copyFieldsTo(HCPSDGradientStop& other) const;
    static plat::Ref<HCPSDGradientStop> finishDecoding(plat::Ref<HCPSDGradientStop> stop, plat::Coder& coder);

private:
    double m_location {};
};

class HCPSDGradientColorStop : public HCPSDGradientStop {
    PLAT_OBJECT(HCPSDGradientColorStop, HCPSDGradientStop)
public:
    static plat::Ref<HCPSDGradientColorStop> createWithLocation(double location, const _qorPSDGradientColor& color);
    static plat::Ref<HCPSDGradientColorStop> colorStopWithLocation(double location, const _qorPSDGradientColor& color)
    {
        return createWithLocation(location, color);
    }
    static plat::Ref<HCPSDGradientColorStop> createWithCoder(plat::Coder& coder);

    const _qorPSDGradientColor& gradientColor() const { return m_color; }
    double colorLocation() const { return location(); }
    bool isColorStop() const override { return true; }
    /// "<…> - location: 0.500000 color: (1.000000, 0.000000, 0.000000, 1.000000) - (255, 0, 0)".
    std::string description() const override;
    void encodeWithCoder(plat::Coder& coder) const override;

protected:
    HCPSDGradientColorStop(double location, const _qorPSDGradientColor& color);
    void decodeFields(plat::Coder& coder) override;
    void copyFieldsTo(HCPSDGradientStop& other) const override;

private:
    _qorPSDGradientColor m_color;
};

/// A hard edge: one location with a colour on each side (the inherited colour is the lead-in).
class HCPSDGradientDoubleColorStop : public HCPSDGradientColorStop {
    PLAT_OBJECT(HCPSDGradientDoubleColorStop, HCPSDGradientColorStop)
public:
    static plat::Ref<HCPSDGradientDoubleColorStop> createWithLocation(
        double location, const _qorPSDGradientColor& leadIn, const _qorPSDGradientColor& leadOut);
    static plat::Ref<HCPSDGradientDoubleColorStop> doubleColorStopWithLocation(
        double location, const _qorPSDGradientColor& leadIn, const _qorPSDGradientColor& leadOut)
    {
        return createWithLocation(location, leadIn, leadOut);
    }
    static plat::Ref<HCPSDGradientDoubleColorStop> createWithCoder(plat::Coder& coder);

    const _qorPSDGradientColor& leadInColor() const { return gradientColor(); }
    const _qorPSDGradientColor& leadOutColor() const { return m_leadOut; }
    bool isDoubleStop() const override { return true; }
    std::string description() const override;
    void encodeWithCoder(plat::Coder& coder) const override;

protected:
    HCPSDGradientDoubleColorStop(
        double location, const _qorPSDGradientColor& leadIn, const _qorPSDGradientColor& leadOut);
    void decodeFields(plat::Coder& coder) override;
    void copyFieldsTo(HCPSDGradientStop& other) const override;

private:
    _qorPSDGradientColor m_leadOut;
};

class HCPSDGradientOpacityStop : public HCPSDGradientStop {
    PLAT_OBJECT(HCPSDGradientOpacityStop, HCPSDGradientStop)
public:
    static plat::Ref<HCPSDGradientOpacityStop> createWithLocation(double location, double opacity);
    static plat::Ref<HCPSDGradientOpacityStop> opacityStopWithLocation(double location, double opacity)
    {
        return createWithLocation(location, opacity);
    }
    static plat::Ref<HCPSDGradientOpacityStop> createWithCoder(plat::Coder& coder);

    double opacity() const { return m_opacity; }
    double opacityLocation() const { return location(); }
    bool isOpacityStop() const override { return true; }
    /// "<…> - location: 0.500000 opacity: 1.000000".
    std::string description() const override;
    void encodeWithCoder(plat::Coder& coder) const override;

protected:
    HCPSDGradientOpacityStop(double location, double opacity);
    void decodeFields(plat::Coder& coder) override;
    void copyFieldsTo(HCPSDGradientStop& other) const override;

private:
    double m_opacity {};
};

class HCPSDGradientDoubleOpacityStop : public HCPSDGradientOpacityStop {
    PLAT_OBJECT(HCPSDGradientDoubleOpacityStop, HCPSDGradientOpacityStop)
public:
    static plat::Ref<HCPSDGradientDoubleOpacityStop> createWithLocation(double location, double leadIn, double leadOut);
    static plat::Ref<HCPSDGradientDoubleOpacityStop> doubleOpacityStopWithLocation(
        double location, double leadIn, double leadOut)
    {
        return createWithLocation(location, leadIn, leadOut);
    }
    static plat::Ref<HCPSDGradientDoubleOpacityStop> createWithCoder(plat::Coder& coder);

    double leadInOpacity() const { return opacity(); }
    double leadOutOpacity() const { return m_leadOut; }
    bool isDoubleStop() const override { return true; }
    std::string description() const override;
    void encodeWithCoder(plat::Coder& coder) const override;

protected:
    HCPSDGradientDoubleOpacityStop(double location, double leadIn, double leadOut);
    void decodeFields(plat::Coder& coder) override;
    void copyFieldsTo(HCPSDGradientStop& other) const override;

private:
    double m_leadOut {};
};

/// A stop and the midpoint of the segment after it, ordered by the stop's location.
class _Qor_PSD_StopAndMidpointPair : public plat::Object {
    PLAT_OBJECT(_Qor_PSD_StopAndMidpointPair, plat::Object)
public:
    /// No midpoint means 0.5.
    static plat::Ref<_Qor_PSD_StopAndMidpointPair> createWithStop(
        plat::Ref<HCPSDGradientStop> stop, std::optional<double> midpoint);
    const plat::Ref<HCPSDGradientStop>& stop() const { return m_stop; }
    double midpoint() const { return m_midpoint; }
    /// -1 when the other's location is greater, 1 when smaller, 0 when equal.
    int compare(const _Qor_PSD_StopAndMidpointPair& other) const;

protected:
    _Qor_PSD_StopAndMidpointPair(plat::Ref<HCPSDGradientStop> stop, double midpoint);

private:
    plat::Ref<HCPSDGradientStop> m_stop;
    double m_midpoint { 0.5 };
};

using HCPSDGradientStopList = std::vector<plat::Ref<HCPSDGradientStop>>;

/// Computes the colour of a layer gradient at a location 0…1: colour and opacity stops, each
/// list from location 0 to 1, a midpoint per segment (missing trailing ones mean 0.5), a
/// smoothness, and a fill colour underneath. Archived with class version 2.
class HCPSDGradientEvaluator : public plat::Object {
    PLAT_OBJECT(HCPSDGradientEvaluator, plat::Object)
public:
    /// Orders each kind of stop by location, adds end stops at 0 and 1, cleans the midpoints and
    /// finds the edge stops. An empty colour list is reported to the assertion handler. The
    /// smoothness and the fill colour's components are clamped to 0…1.
    static plat::Ref<HCPSDGradientEvaluator> createWithColorStops(const HCPSDGradientStopList& colorStops,
        const std::vector<double>& colorMidpoints, const HCPSDGradientStopList& opacityStops,
        const std::vector<double>& opacityMidpoints, double smoothingCoefficient, const _qorPSDGradientColor& fillColor,
        bool dither);
    /// A white fill of that coefficient, no dithering.
    static plat::Ref<HCPSDGradientEvaluator> createWithColorStops(const HCPSDGradientStopList& colorStops,
        const std::vector<double>& colorMidpoints, const HCPSDGradientStopList& opacityStops,
        const std::vector<double>& opacityMidpoints, double smoothingCoefficient, double fillCoefficient);
    /// Null (and a failed coder) when the stop lists hold anything but stops of their kind or the
    /// midpoint lists anything but numbers.
    static plat::Ref<HCPSDGradientEvaluator> createWithCoder(plat::Coder& coder);

    HCPSDGradientStopList colorStops() const { return m_colorStops; }
    std::vector<double> colorMidpointLocations() const { return m_colorMidpoints; }
    HCPSDGradientStopList opacityStops() const { return m_opacityStops; }
    std::vector<double> opacityMidpointLocations() const { return m_opacityMidpoints; }
    double smoothingCoefficient() const { return m_smoothing; }
    /// Clamped to 0…1.
    void setSmoothingCoefficient(double value);
    double fillCoefficient() const { return m_fillColor.alpha; }
    void setFillCoefficient(double value);
    const _qorPSDGradientColor& fillColor() const { return m_fillColor; }
    bool isDithered() const { return m_dithered; }
    bool hasEdgePixel() const { return m_colorEdgePixel || m_opacityEdgePixel; }
    /// Bit 0: an edge stop next to the start; bit 1: next to the end.
    unsigned int colorEdgePixel() const { return m_colorEdgePixel; }
    unsigned int opacityEdgePixel() const { return m_opacityEdgePixel; }

    /// Replace one kind's stops and midpoints through the ordering, and that kind's edge bits.
    void setColorStops(const HCPSDGradientStopList& stops, const std::vector<double>& midpoints);
    void setOpacityStops(const HCPSDGradientStopList& stops, const std::vector<double>& midpoints);

    /// The colour at `location` (outside 0…1 extrapolated). Without colour stops the colour is
    /// transparent black; without opacity stops the opacity is 1; a segment whose two stops share a
    /// location answers the nearer side's value.
    _qorPSDGradientColor _smoothedGradientColorAtLocation(double location) const;
    /// lower + (upper − lower) × the smoothed, midpoint-skewed curve at u; a midpoint outside
    /// (0, 1) counts as 0.5.
    double _smoothedInterpolationOfLocation(double u, double lower, double upper, double midpoint) const;
    /// Moves the edge stops so that a hard edge is one pixel wide at `distance` pixels.
    void customizeForDistance(double distance);

    plat::Ref<plat::Object> clone() const override;
    std::string description() const override;
    void encodeWithCoder(plat::Coder& coder) const override;

    struct OrderedStops {
        HCPSDGradientStopList stops;
        std::vector<double> midpoints;
        unsigned int edgePixel {};
    };
    static OrderedStops _createOrderedStops(const HCPSDGradientStopList& stops, const std::vector<double>& midpoints);
    static std::vector<double> _cleanedUpMidpointLocationsFromLocations(const std::vector<double>& midpoints);

protected:
    HCPSDGradientEvaluator() = default;

private:
    HCPSDGradientStopList m_colorStops;
    std::vector<double> m_colorMidpoints;
    HCPSDGradientStopList m_opacityStops;
    std::vector<double> m_opacityMidpoints;
    double m_smoothing {};
    _qorPSDGradientColor m_fillColor { 1, 1, 1, 0 };
    unsigned int m_colorEdgePixel : 2 {};
    unsigned int m_opacityEdgePixel : 2 {};
    bool m_dithered {};
};

/// A layer's gradient: its evaluator, drawing angle (degrees) and style (the four-character code
/// of the gradient type, 'Lnr ', 'Rdl ' …).
class HCPSDGradient : public plat::Object {
    PLAT_OBJECT(HCPSDGradient, plat::Object)
public:
    static plat::Ref<HCPSDGradient> createWithEvaluator(
        plat::Ref<HCPSDGradientEvaluator> evaluator, double drawingAngle, std::uint32_t gradientStyle);

    plat::Ref<HCPSDGradientEvaluator> evaluator() const;
    void setEvaluator(plat::Ref<HCPSDGradientEvaluator> evaluator);
    double drawingAngle() const { return m_angle; }
    void setDrawingAngle(double angle) { m_angle = angle; }
    std::uint32_t gradientStyle() const { return m_style; }
    void setGradientStyle(std::uint32_t style) { m_style = style; }

protected:
    HCPSDGradient(plat::Ref<HCPSDGradientEvaluator> evaluator, double angle, std::uint32_t style);

private:
    plat::Ref<HCPSDGradientEvaluator> m_evaluator;
    double m_angle {};
    std::uint32_t m_style {};
};
