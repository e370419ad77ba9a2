#pragma once

namespace plat {

/// Plain geometry in points, passed by value.
struct Point {
    double x {};
    double y {};
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width {};
    double height {};
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;
    friend bool operator==(const Rect&, const Rect&) = default;
};

} // namespace plat
